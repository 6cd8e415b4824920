// JSON forms of engine values.
#include "json_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace mdbtool {

namespace {

// Days since 1899-12-30 of 1970-01-01.
constexpr int64_t kUnixEpochDay = 25569;
constexpr int64_t kMillisPerDay = 86400000;

// Year, month, day of a count of days since 1970-01-01 (proleptic Gregorian calendar), by
// counting 400-year eras of 146097 days, each starting on March 1.
void CivilFromDays(int64_t z, int64_t* year, unsigned* month, unsigned* day) {
  z += 719468;  // days from 0000-03-01 to 1970-01-01
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);                // [0, 146096]
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const unsigned mp = (5 * doy + 2) / 153;                                     // [0, 11]
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int64_t>(yoe) + era * 400 + (*month <= 2 ? 1 : 0);
}

void AppendDouble(double d, std::string* out) {
  if (std::isnan(d)) {
    out->append("\"NaN\"");
    return;
  }
  if (std::isinf(d)) {
    out->append(d > 0 ? "\"Infinity\"" : "\"-Infinity\"");
    return;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  out->append(buf, end);
}

}  // namespace

std::string DateTimeText(double days) {
  // Dates the product can hold run from the year 100 to 9999; anything far outside is damage and
  // is shown as its number.
  if (!std::isfinite(days) || std::fabs(days) > 1e8) {
    std::string s;
    AppendDouble(days, &s);
    if (!s.empty() && s.front() == '"') s = s.substr(1, s.size() - 2);
    return s;
  }
  const double whole = std::trunc(days);
  int64_t day = static_cast<int64_t>(whole);
  int64_t ms = std::llround(std::fabs(days - whole) * kMillisPerDay);
  if (ms >= kMillisPerDay) {
    ms -= kMillisPerDay;
    day += days < 0 ? -1 : 1;
  }
  int64_t year = 0;
  unsigned month = 0;
  unsigned mday = 0;
  CivilFromDays(day - kUnixEpochDay, &year, &month, &mday);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lld",
                static_cast<long long>(year), month, mday, static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return buf;
}

std::string CurrencyText(int64_t v) {
  const bool negative = v < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
  return buf;
}

std::string GuidText(std::string_view raw) {
  if (raw.size() != 16) return "";
  const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
  char buf[40];
  std::snprintf(buf, sizeof buf,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return buf;
}

void AppendInteger(int64_t value, std::string* out) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out->append(buf, end);
}

void AppendJsonString(std::string_view text, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out->append("\\\"");
        break;
      case '\\':
        out->append("\\\\");
        break;
      case '\n':
        out->append("\\n");
        break;
      case '\r':
        out->append("\\r");
        break;
      case '\t':
        out->append("\\t");
        break;
      default:
        if (c < 0x20) {
          out->append("\\u00");
          out->push_back(kHex[c >> 4]);
          out->push_back(kHex[c & 15]);
        } else {
          out->push_back(ch);
        }
    }
  }
  out->push_back('"');
}

void AppendJson(const jet::Value& value, std::string* out) {
  using Kind = jet::Value::Kind;
  switch (value.kind()) {
    case Kind::kNull:
      out->append("null");
      break;
    case Kind::kBool:
      out->append(value.bool_value() ? "true" : "false");
      break;
    case Kind::kInt:
      AppendInteger(value.int_value(), out);
      break;
    case Kind::kDouble:
      AppendDouble(value.double_value(), out);
      break;
    case Kind::kCurrency:
      AppendJsonString(CurrencyText(value.int_value()), out);
      break;
    case Kind::kDecimal:
      AppendJsonString(value.text(), out);
      break;
    case Kind::kDateTime:
      AppendJsonString(DateTimeText(value.double_value()), out);
      break;
    case Kind::kText:
      AppendJsonString(value.text(), out);
      break;
    case Kind::kBytes: {
      static const char kHex[] = "0123456789abcdef";
      out->push_back('"');
      for (char ch : value.text()) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out->push_back(kHex[c >> 4]);
        out->push_back(kHex[c & 15]);
      }
      out->push_back('"');
      break;
    }
    case Kind::kGuid:
      AppendJsonString(GuidText(value.text()), out);
      break;
  }
}

}  // namespace mdbtool
