// Value checks and conversions for writes; see value_convert.h.
#include "write/value_convert.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace jet {

// Turns a caller's Value into the form a column stores, or refuses it with a message that names
// the column and shows the value. ConvertForColumn settles null first and then hands the value to
// one converter chosen by column type. The converters share a few parsers that report failure as
// false: ParseScaledDecimal works on decimal digits and rounds exactly, ParseDouble reads floating
// text, and ParseDateText and ParseGuid read their own layouts. Refuse turns such a failure into
// kInvalidValue, with ValueInMessage supplying the printed value. No state is kept between calls.
std::string ValueInMessage(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return "null";
    case Value::Kind::kBool:
      return v.bool_value() ? "true" : "false";
    case Value::Kind::kInt:
      return std::to_string(v.int_value());
    case Value::Kind::kCurrency: {
      const int64_t t = v.int_value();
      // Negating in unsigned arithmetic also works for the lowest int64, which has no positive
      // counterpart.
      const uint64_t m = t < 0 ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t);
      std::string frac = std::to_string(m % 10000);
      // The fraction needs its leading zeros: -50 gives m = 50 and "0050", hence "-0.0050". The
      // sign is taken from t because the whole part, 0, would lose it.
      frac.insert(0, 4 - frac.size(), '0');
      std::string text = t < 0 ? "-" : "";
      text += std::to_string(m / 10000);
      text += '.';
      text += frac;
      return text;
    }
    case Value::Kind::kDouble:
    case Value::Kind::kDateTime: {
      char buf[64];
      // to_chars gives the shortest text that reads back as the same double and adds no
      // terminator, so r.ptr marks the end.
      auto r = std::to_chars(buf, buf + sizeof buf, v.double_value());
      return std::string(buf, r.ptr);
    }
    case Value::Kind::kText:
    case Value::Kind::kDecimal:
      return "\"" + v.text() + "\"";
    case Value::Kind::kBytes:
    case Value::Kind::kGuid:
      // Binary contents stay out of messages; only their length is shown.
      return std::to_string(v.text().size()) + " bytes";
  }
  return "?";
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text and lives no longer than it. Only spaces and tabs
// go; a line break stays and makes the number parsers fail.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

Status Refuse(const ColumnDef& column, const Value& v, const std::string& why) {
  return Status(ErrorCode::kInvalidValue,
                "column " + column.name + ": " + ValueInMessage(v) + " " + why);
}

// UTF-8 characters in a text (the column's length counts characters).
size_t CharacterCount(std::string_view s) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts once.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Characters counted as the file stores them: UTF-16 units.
size_t Utf16Units(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) == 0x80) continue;
    // A lead byte of 0xF0 or more starts a four-byte sequence, a character above U+FFFF, which
    // UTF-16 stores as a surrogate pair. An emoji of that kind counts 2 here but 1 in
    // CharacterCount.
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

bool ParseDouble(std::string_view text, double* out) {
  text = Trim(text);
  if (text.empty()) return false;
  // from_chars accepts a leading minus but not a plus.
  if (text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, *out);
  // Requiring r.ptr == end refuses trailing text such as "12abc"; isfinite refuses "inf" and
  // "nan", which from_chars would take.
  return r.ec == std::errc() && r.ptr == end && std::isfinite(*out);
}

// A double rounded to a whole number, a half to even.
bool RoundDouble(double d, int64_t* out) {
  // The bounds sit just inside the int64 range, because casting a double outside it is undefined.
  // Ties then go to even: 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return false;
  *out = static_cast<int64_t>(std::nearbyint(d));  // default rounding mode: to nearest even
  return true;
}

// The values a whole-number column type holds; false for the other types.
bool WholeNumberRange(ColumnType type, int64_t* low, int64_t* high) {
  // The return value doubles as a test for whole-number types; on false, low and high are left
  // untouched.
  switch (type) {
    case ColumnType::kByte:
      *low = 0;
      *high = 255;
      return true;
    case ColumnType::kInteger:
      *low = -32768;
      *high = 32767;
      return true;
    case ColumnType::kLong:
      *low = -2147483648LL;
      *high = 2147483647LL;
      return true;
    default:
      return false;
  }
}

Result<Value> WholeNumber(const ColumnDef& column, const Value& in, int64_t low, int64_t high) {
  // Each kind of input is first brought to an int64, so the column's own range is checked in one
  // place below.
  int64_t v = 0;
  switch (in.kind()) {
    case Value::Kind::kInt:
      v = in.int_value();
      break;
    case Value::Kind::kBool:
      // True is -1, the number Jet uses for it, and Floating does the same.
      v = in.bool_value() ? -1 : 0;
      break;
    case Value::Kind::kDouble:
      if (!RoundDouble(in.double_value(), &v)) return Refuse(column, in, "is out of range");
      break;
    case Value::Kind::kCurrency:
      // A Currency value counts ten-thousandths, so it is scaled by -4 on its digits, with no
      // double in between: 25000 (2.5) gives 2 and 35000 (3.5) gives 4.
      if (!ParseScaledDecimal(std::to_string(in.int_value()), -4, &v))
        return Refuse(column, in, "is out of range");
      break;
    case Value::Kind::kText:
    case Value::Kind::kDecimal:
      if (Trim(in.text()).empty()) return Refuse(column, in, "is not a number");
      if (!ParseScaledDecimal(in.text(), 0, &v)) {
        double d;
        // ParseScaledDecimal fails alike for text that is no number and for one too large. Reading
        // it again as a double picks the message: "1e30" is out of range, "abc" is not a number.
        return ParseDouble(in.text(), &d) ? Refuse(column, in, "is out of range")
                                          : Refuse(column, in, "is not a number");
      }
      break;
    default:
      return Refuse(column, in, "is not a whole number");
  }
  if (v < low || v > high) {
    return Refuse(column, in,
                  "is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
  }
  return Value::Int(v);
}

Result<Value> Floating(const ColumnDef& column, const Value& in, bool single) {
  double d = 0;
  switch (in.kind()) {
    case Value::Kind::kInt:
      d = static_cast<double>(in.int_value());
      break;
    case Value::Kind::kBool:
      d = in.bool_value() ? -1 : 0;
      break;
    case Value::Kind::kDouble:
    case Value::Kind::kDateTime:
      d = in.double_value();
      break;
    case Value::Kind::kCurrency:
      d = static_cast<double>(in.int_value()) / 10000.0;
      break;
    case Value::Kind::kText:
    case Value::Kind::kDecimal:
      if (!ParseDouble(in.text(), &d)) return Refuse(column, in, "is not a number");
      break;
    default:
      return Refuse(column, in, "is not a number");
  }
  if (!std::isfinite(d)) return Refuse(column, in, "is not a finite number");
  // Checked before the cast below, since converting a double beyond float's range is undefined.
  if (single && std::fabs(d) > std::numeric_limits<float>::max()) {
    return Refuse(column, in, "is out of range for a Single");
  }
  // A Single is narrowed here, so the value handed back is the one a float can hold: 0.1 becomes
  // about 0.100000001.
  return Value::Double(single ? static_cast<double>(static_cast<float>(d)) : d);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "{00112233-4455-6677-8899-aabbccddeeff}" to the 16 bytes as the file stores them: the first
// three groups little-endian, the rest in order.
bool ParseGuid(std::string_view s, std::string* out) {
  s = Trim(s);
  // Braces are optional but must come as a pair; with only one the length test below fails.
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  std::string hex;
  for (char c : s)
    if (c != '-') hex.push_back(c);
  std::string bytes(16, '\0');
  for (int i = 0; i < 16; ++i) {
    const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<char>(hi << 4 | lo);
  }
  // Entry i names the textual byte that goes to stored byte i. "00112233-4455-6677-..." is stored
  // as 33 22 11 00 55 44 77 66, and the last eight bytes keep their order.
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  out->assign(16, '\0');
  for (int i = 0; i < 16; ++i) (*out)[i] = bytes[order[i]];
  return true;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end of its year; January and February
  // belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, which keeps yoe between 0 and 399. Each era of 400 years
  // has 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The day within the March-based year: (153 * n + 2) / 5 gives the days before month n, 0 for
  // March (n = 0) and 31 for April (n = 1).
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself era is 4 and
  // doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

bool ParseDateText(std::string_view text, double* days) {
  // Takes a date as YYYY-MM-DD, alone or followed by T or a space and HH:MM, then optionally :SS
  // with a fraction. *days is written only on success, so a caller may go on to try another
  // reading.
  text = Trim(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0;
  auto number = [&](size_t at, size_t len, int* out) {
    // Fails rather than reading past the end, so the calls below need no length check for the
    // digits themselves.
    if (at + len > text.size()) return false;
    *out = 0;
    for (size_t i = at; i < at + len; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      *out = *out * 10 + (text[i] - '0');
    }
    return true;
  };
  // The order matters: the size test comes before text[4] and text[7] are read.
  if (!number(0, 4, &y) || text.size() < 10 || text[4] != '-' || !number(5, 2, &mo) ||
      text[7] != '-' || !number(8, 2, &d)) {
    return false;
  }
  size_t at = 10;
  if (at < text.size()) {
    if (text[at] != 'T' && text[at] != ' ') return false;
    if (!number(at + 1, 2, &h) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !number(at + 4, 2, &mi))
      return false;
    // Moves past the separator and HH:MM, from position 10 to 16, where either the text ends or
    // the seconds' colon stands.
    at += 6;
    if (at < text.size()) {
      if (text[at] != ':') return false;
      double s = 0;
      const char* end = text.data() + text.size();
      auto r = std::from_chars(text.data() + at + 1, end, s);
      if (r.ec != std::errc() || r.ptr != end || s < 0 || s >= 60) return false;
      sec = s;
    }
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59) return false;
  // Day 0 of a Jet date is 1899-12-30, so 1900-01-01 is day 2.
  const int64_t day = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) -
                      DaysFromCivil(1899, 12, 30);
  // The time of day is added to the size of the day number, not to its value, so before day 0 it
  // is subtracted: 1899-12-29 06:00 is day -1 with fraction 0.25, stored as -1.25.
  const double fraction = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
  *days = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
  return true;
}

bool ParseScaledDecimal(std::string_view text, int scale, int64_t* out) {
  // Computes text * 10^scale as an integer by moving a decimal point through the digits, so no
  // binary rounding comes in. "12.345" at scale 2 gives digits 12345 and exponent -3 + 2 = -1,
  // which splits into whole 1234 and fraction 5; the tie goes to the even 1234. *out is set only
  // on success.
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::string digits;
  int exponent = 0;
  bool any_digit = false, seen_point = false;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      digits.push_back(c);
      if (seen_point) --exponent;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  // Refuses text such as "-" or "." that has no digit before any exponent.
  if (!any_digit) return false;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return false;
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i == text.size()) return false;
    int e = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      // Once e reaches 10000 further digits are checked but not added, so a very long exponent
      // cannot overflow the int.
      if (e < 10000) e = e * 10 + (text[i] - '0');
    }
    exponent += exp_negative ? -e : e;
  }
  exponent += scale;
  // Drop leading zeros so that the length check below sees significant digits only.
  size_t first = digits.find_first_not_of('0');
  // Zero is settled before the exponent is looked at, so "0e500" is 0 and not out of range.
  if (first == std::string::npos) {
    *out = 0;
    return true;
  }
  digits.erase(0, first);
  std::string whole, fraction;
  if (exponent >= 0) {
    // No int64 has more than 19 digits. Testing this before the zeros are appended also keeps a
    // huge exponent from building a huge string.
    if (digits.size() + exponent > 19) return false;
    whole = digits + std::string(exponent, '0');
  } else {
    // The number of digits behind the moved point. "0.0004" at scale 2 has digit 4 and exponent
    // -2, so cut is 2, the fraction becomes "04" and the whole part is empty, which reads as 0.
    const size_t cut = static_cast<size_t>(-static_cast<long>(exponent));
    if (cut >= digits.size()) {
      fraction = std::string(cut - digits.size(), '0') + digits;
    } else {
      whole = digits.substr(0, digits.size() - cut);
      fraction = digits.substr(digits.size() - cut);
    }
    if (whole.size() > 19) return false;
  }
  unsigned long long magnitude = 0;
  for (char c : whole) {
    const unsigned long long next = magnitude * 10 + static_cast<unsigned>(c - '0');
    if (next / 10 != magnitude) return false;
    magnitude = next;
  }
  // Round the fraction: above a half up, below down, exactly a half to the even neighbour.
  if (!fraction.empty()) {
    const char lead = fraction[0];
    const bool rest_zero = fraction.find_first_not_of('0', 1) == std::string::npos;
    // A lead digit of 5 is an exact half only when the rest is zeros; then the low bit of
    // magnitude decides, so 2.5 stays 2 and 3.5 becomes 4.
    const bool up = lead > '5' || (lead == '5' && (!rest_zero || (magnitude & 1)));
    if (up) ++magnitude;
  }
  // The negative side reaches one further, so the lowest int64 is accepted. The test comes after
  // rounding, which can itself push the magnitude over the limit.
  const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
  if (magnitude > limit) return false;
  *out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool TakenAsIs(const ColumnDef& column, const Value& in) {
  int64_t low = 0, high = 0;
  // True just where ConvertForColumn would hand back the same integer, so a caller can skip the
  // conversion. The range is filled in by WholeNumberRange before the comparisons that follow it
  // read it.
  return in.kind() == Value::Kind::kInt && WholeNumberRange(column.type, &low, &high) &&
         in.int_value() >= low && in.int_value() <= high;
}

namespace {

// The converters of ConvertForColumn, one per kind of column the file stores; each takes a
// value that is not null, and refuses what its column cannot take in the terms the header
// gives.

Result<Value> ToBoolean(const ColumnDef& column, const Value& in) {
  switch (in.kind()) {
    case Value::Kind::kBool:
      return in;
    case Value::Kind::kInt:
      return Value::Bool(in.int_value() != 0);
    case Value::Kind::kDouble:
      return Value::Bool(in.double_value() != 0);
    case Value::Kind::kText: {
      // A copy is needed because the letters are lowered in place. The words are tried first, then
      // any number: "0" is false and "-1" is true.
      std::string t(Trim(in.text()));
      for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (t == "true" || t == "yes" || t == "on") return Value::Bool(true);
      if (t == "false" || t == "no" || t == "off") return Value::Bool(false);
      double d;
      if (ParseDouble(t, &d)) return Value::Bool(d != 0);
      return Refuse(column, in, "is not true or false");
    }
    default:
      return Refuse(column, in, "is not true or false");
  }
}

Result<Value> ToDateTime(const ColumnDef& column, const Value& in) {
  if (in.kind() == Value::Kind::kDateTime) return in;
  double days = 0;
  // Text is read as a date first and falls back to a plain day number, so "2.5" is noon of day 2.
  // Text that is neither gets Floating's message.
  if (in.kind() == Value::Kind::kText && ParseDateText(in.text(), &days))
    return Value::DateTime(days);
  auto d = Floating(column, in, false);
  if (!d.ok()) return d.status();
  return Value::DateTime(d->double_value());
}

// Currency: a whole number of ten-thousandths.
Result<Value> ToCurrency(const ColumnDef& column, const Value& in) {
  int64_t v = 0;
  switch (in.kind()) {
    case Value::Kind::kCurrency:
      return in;
    case Value::Kind::kInt:
      // 922337203685477 is the largest int64 divided by 10000 and cut to a whole number, so the
      // multiplication below cannot overflow.
      if (in.int_value() > 922337203685477LL || in.int_value() < -922337203685477LL)
        return Refuse(column, in, "is out of range for Currency");
      return Value::Currency(in.int_value() * 10000);
    case Value::Kind::kDouble:
      if (!RoundDouble(in.double_value() * 10000.0, &v))
        return Refuse(column, in, "is out of range for Currency");
      return Value::Currency(v);
    case Value::Kind::kText:
    case Value::Kind::kDecimal:
      // Text is scaled on its digits, unlike a double: "1.00005" becomes 10000.5 ten-thousandths
      // and rounds to the even 10000.
      if (!ParseScaledDecimal(in.text(), 4, &v))
        return Refuse(column, in, "is not a number in range");
      return Value::Currency(v);
    default:
      return Refuse(column, in, "is not a number");
  }
}

// Decimal: the number at the column's scale, within its precision, as plain decimal text.
Result<Value> ToNumeric(const ColumnDef& column, const Value& in) {
  int64_t v = 0;
  std::string text;
  if (in.kind() == Value::Kind::kInt)
    text = std::to_string(in.int_value());
  else if (in.kind() == Value::Kind::kText || in.kind() == Value::Kind::kDecimal)
    text = in.text();
  else if (in.kind() == Value::Kind::kDouble) {
    char buf[64];
    // A double goes through its shortest text, so 0.1 is scaled as exactly 0.1; a result in
    // exponent form is read by the parser as well.
    auto r = std::to_chars(buf, buf + sizeof buf, in.double_value());
    text.assign(buf, r.ptr);
  } else
    return Refuse(column, in, "is not a number");
  if (!ParseScaledDecimal(text, column.scale, &v))
    return Refuse(column, in, "is not a number in range");
  const unsigned long long mag =
      v < 0 ? 0 - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  // The precision counts digits after scaling. At precision 5 and scale 2, 999.99 is 99999 and
  // passes, while 1234.5 is 123450, six digits, and is refused.
  if (std::to_string(mag).size() > static_cast<size_t>(std::max<int>(1, column.precision)) &&
      mag != 0) {
    return Refuse(
        column, in,
        "has more digits than the column's precision " + std::to_string(column.precision));
  }
  // Plain decimal text with the column's scale.
  std::string digits = std::to_string(mag);
  if (column.scale > 0) {
    // Pads so that a digit is left in front of the point: 5 at scale 2 becomes "005" and then
    // "0.05". The minus sign goes on afterwards so that it is not counted as a digit.
    if (digits.size() <= column.scale) digits.insert(0, column.scale + 1 - digits.size(), '0');
    digits.insert(digits.end() - column.scale, '.');
  }
  if (v < 0) digits.insert(0, 1, '-');
  return Value::Decimal(std::move(digits));
}

// Text and Memo: the value's text, within the column's length.
Result<Value> ToText(const ColumnDef& column, const Value& in) {
  std::string text;
  switch (in.kind()) {
    case Value::Kind::kText:
      text = in.text();
      break;
    case Value::Kind::kInt:
      text = std::to_string(in.int_value());
      break;
    case Value::Kind::kDouble: {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, in.double_value());
      text.assign(buf, r.ptr);
      break;
    }
    case Value::Kind::kBool:
      text = in.bool_value() ? "True" : "False";
      break;
    case Value::Kind::kDecimal:
      text = in.text();
      break;
    // Currency, dates, GUIDs and bytes have no text form here and are refused.
    default:
      return Refuse(column, in, "is not text");
  }
  if (column.type == ColumnType::kText) {
    // The column's size is in bytes, two for each UTF-16 unit, so a size of 100 allows 50 units
    // and a surrogate pair uses two of them.
    const size_t max_chars = column.size / 2;
    if (Utf16Units(text) > max_chars) {
      return Refuse(column, in,
                    "is longer than the column's " + std::to_string(max_chars) + " characters (" +
                        std::to_string(CharacterCount(text)) + ")");
    }
  } else if (text.size() > 0x3FFFFFFF / 2) {
    return Refuse(column, in, "is longer than a memo can hold");
  }
  return Value::Text(std::move(text));
}

// Binary and OLE: bytes, Binary within its length.
Result<Value> ToBinary(const ColumnDef& column, const Value& in) {
  if (in.kind() != Value::Kind::kBytes && in.kind() != Value::Kind::kText) {
    return Refuse(column, in, "is not binary data");
  }
  // Text is taken as its raw bytes, with no decoding. Only Binary has a declared length to keep;
  // an OLE column passes at whatever size.
  if (column.type == ColumnType::kBinary && in.text().size() > column.size) {
    return Refuse(column, in,
                  "is longer than the column's " + std::to_string(column.size) + " bytes");
  }
  return Value::Bytes(in.text());
}

Result<Value> ToGuid(const ColumnDef& column, const Value& in) {
  std::string bytes;
  if (in.kind() == Value::Kind::kGuid ||
      (in.kind() == Value::Kind::kBytes && in.text().size() == 16)) {
    // Raw bytes are taken to be in the file's order already and are copied unchanged; only text
    // has its groups reordered, by ParseGuid.
    bytes = in.text();
  } else if (in.kind() != Value::Kind::kText || !ParseGuid(in.text(), &bytes)) {
    return Refuse(column, in, "is not a replication ID");
  }
  std::array<uint8_t, 16> raw{};
  std::memcpy(raw.data(), bytes.data(), 16);
  return Value::Guid(raw);
}

}  // namespace

Result<Value> ConvertForColumn(const ColumnDef& column, const Value& in) {
  if (in.is_null()) {
    // A Boolean column lets null through even when it is not nullable, and the result is then
    // Null, not false.
    if (!column.nullable && column.type != ColumnType::kBoolean) {
      return Refuse(column, in, "cannot be stored: the column requires a value");
    }
    return Value::Null();
  }
  switch (column.type) {
    case ColumnType::kBoolean:
      return ToBoolean(column, in);
    case ColumnType::kByte:
    case ColumnType::kInteger:
    case ColumnType::kLong: {
      int64_t low = 0, high = 0;
      // The result can be ignored because these three types are exactly the ones the function
      // knows.
      WholeNumberRange(column.type, &low, &high);
      return WholeNumber(column, in, low, high);
    }
    case ColumnType::kSingle:
      return Floating(column, in, true);
    case ColumnType::kDouble:
      return Floating(column, in, false);
    case ColumnType::kDateTime:
      return ToDateTime(column, in);
    case ColumnType::kCurrency:
      return ToCurrency(column, in);
    case ColumnType::kNumeric:
      return ToNumeric(column, in);
    case ColumnType::kText:
    case ColumnType::kMemo:
      return ToText(column, in);
    case ColumnType::kBinary:
    case ColumnType::kOle:
      return ToBinary(column, in);
    case ColumnType::kGuid:
      return ToGuid(column, in);
  }
  // Reached by a type value that no case names, since each case returns; such a column is refused
  // instead of being stored unconverted.
  return Refuse(column, in, "cannot be stored in a column of this kind");
}

}  // namespace jet
