// Evaluating column defaults; see default_value.h for the forms understood.
#include "write/default_value.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "format/text_codec.h"
#include "platform/file_system.h"
#include "write/value_convert.h"

namespace jet {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The expression without blanks around it and without a leading "=".
std::string_view Body(std::string_view expression) {
  std::string_view s = Trim(expression);
  if (!s.empty() && s.front() == '=') s = Trim(s.substr(1));
  return s;
}

Status CannotEvaluate(std::string_view expression) {
  return Status(ErrorCode::kUnsupported, "its default value " + std::string(Trim(expression)) +
                                             " is an expression the engine cannot evaluate");
}

bool IsNumberLiteral(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start) return false;
  }
  return i == s.size();
}

// "abc" or 'abc', a doubled quote standing for one; false for anything else.
bool ParseQuoted(std::string_view s, std::string* out) {
  if (s.size() < 2 || (s.front() != '"' && s.front() != '\'') || s.back() != s.front())
    return false;
  const char quote = s.front();
  out->clear();
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == quote) {
      if (i + 2 >= s.size() || s[i + 1] != quote) return false;  // a lone quote inside
      ++i;
    }
    out->push_back(s[i]);
  }
  return true;
}

// Whole numbers separated by `separator`, each of 1 to `max_digits` digits.
bool SplitNumbers(std::string_view s, char separator, size_t max_digits, std::vector<int>* out) {
  out->clear();
  size_t start = 0;
  while (true) {
    const size_t end = std::min(s.find(separator, start), s.size());
    const std::string_view part = s.substr(start, end - start);
    if (part.empty() || part.size() > max_digits) return false;
    int v = 0;
    for (char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      v = v * 10 + (c - '0');
    }
    out->push_back(v);
    if (end == s.size()) return true;
    start = end + 1;
  }
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool ValidDate(int y, int m, int d) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  return d <= kDays[m - 1] + (m == 2 && LeapYear(y) ? 1 : 0);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The inside of a #...# literal: a date (month/day/year or year-month-day), a time of day
// (hours:minutes[:seconds], then AM or PM if written), or a date and a time.
bool ParseDateLiteral(std::string_view s, double* days) {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  bool have_date = false, have_time = false, have_half = false, pm = false;
  std::vector<int> parts;
  size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && IsBlank(s[at])) ++at;
    size_t end = at;
    while (end < s.size() && !IsBlank(s[end])) ++end;
    if (end == at) break;
    const std::string_view word = s.substr(at, end - at);
    at = end;
    const std::string lower = Lower(word);
    if (lower == "am" || lower == "pm") {
      if (!have_time || have_half) return false;
      have_half = true;
      pm = lower == "pm";
    } else if (word.find(':') != std::string_view::npos) {
      if (have_time || !SplitNumbers(word, ':', 2, &parts) || parts.size() < 2 || parts.size() > 3)
        return false;
      have_time = true;
      hour = parts[0];
      minute = parts[1];
      second = parts.size() == 3 ? parts[2] : 0;
    } else if (word.find('/') != std::string_view::npos) {
      if (have_date || have_time || !SplitNumbers(word, '/', 4, &parts) || parts.size() != 3)
        return false;
      if (word.size() - word.rfind('/') - 1 != 4) return false;  // four-digit years only
      have_date = true;
      month = parts[0];
      day = parts[1];
      year = parts[2];
    } else if (word.find('-') != std::string_view::npos) {
      if (have_date || have_time || !SplitNumbers(word, '-', 4, &parts) || parts.size() != 3 ||
          word.find('-') != 4) {
        return false;
      }
      have_date = true;
      year = parts[0];
      month = parts[1];
      day = parts[2];
    } else {
      return false;
    }
  }
  if (!have_date && !have_time) return false;
  if (have_date && !ValidDate(year, month, day)) return false;
  if (have_half) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (pm ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  char iso[96];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return ParseDateText(iso, days);
}

// "Name()" or "Name ( )": the name, or empty when `s` is no call without arguments.
std::string CallName(std::string_view s) {
  if (s.size() < 3 || s.back() != ')') return "";
  s = Trim(s.substr(0, s.size() - 1));
  if (s.empty() || s.back() != '(') return "";
  return Lower(Trim(s.substr(0, s.size() - 1)));
}

// A new random replication ID (version 4), in stored order: the three leading fields
// little-endian, then the last eight bytes.
std::array<uint8_t, 16> NewGuid() {
  std::random_device random;
  std::array<uint8_t, 16> raw{};
  for (size_t i = 0; i < raw.size(); i += 4) {
    const uint32_t r = random();
    for (size_t k = 0; k < 4; ++k) raw[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  raw[7] = static_cast<uint8_t>((raw[7] & 0x0F) | 0x40);  // version 4, the high byte of field 3
  raw[8] = static_cast<uint8_t>((raw[8] & 0x3F) | 0x80);  // the standard variant
  return raw;
}

}  // namespace

bool HasDefault(std::string_view expression) { return !Body(expression).empty(); }

Result<Value> EvaluateDefault(std::string_view expression, Clock clock) {
  const std::string_view s = Body(expression);
  if (s.empty()) return Value::Null();
  if (IsNumberLiteral(s)) return Value::Text(std::string(s));
  std::string text;
  if (ParseQuoted(s, &text)) return Value::Text(std::move(text));
  if (s.size() >= 2 && s.front() == '#' && s.back() == '#') {
    double days = 0;
    if (ParseDateLiteral(s.substr(1, s.size() - 2), &days)) return Value::DateTime(days);
    return CannotEvaluate(expression);
  }
  const std::string word = Lower(s);
  if (word == "true" || word == "yes" || word == "on") return Value::Bool(true);
  if (word == "false" || word == "no" || word == "off") return Value::Bool(false);
  if (word == "null") return Value::Null();
  const std::string call = CallName(s);
  if (call == "genguid") return Value::Guid(NewGuid());
  if (call != "now" && call != "date" && call != "time") return CannotEvaluate(expression);
  // Day counts before 1899-12-30 are not a concern here: the clock is well past that day.
  const double now = clock();
  if (call == "now") return Value::DateTime(now);
  if (call == "date") return Value::DateTime(std::floor(now));
  return Value::DateTime(now - std::floor(now));
}

double LocalNowDays() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  platform::LocalTime(now, &local);
  char iso[96];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                std::min(local.tm_sec, 59));
  double days = 0;
  ParseDateText(iso, &days);
  return days;
}

}  // namespace jet
