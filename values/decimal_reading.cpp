#include "values/decimal_reading.h"

namespace decimalreading {

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Magnitudes beyond this are out of every range the callers ask for; accumulating stops there
// so that a long run of digits cannot overflow.
constexpr int64_t kCap = int64_t{1} << 62;

}  // namespace

Whole readWhole(const QString& text, int64_t minimum, int64_t maximum) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text.at(begin))) ++begin;
  while (end > begin && isBlank(text.at(end - 1))) --end;
  if (begin == end) return {0, ReadFailure::kEmpty};

  qsizetype i = begin;
  bool negative = false;
  if (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }

  int64_t magnitude = 0;
  bool anyDigit = false;
  bool overflow = false;
  for (; i < end && isDigit(text.at(i)); ++i) {
    anyDigit = true;
    const int digit = text.at(i).unicode() - '0';
    // Checked before the step, which must itself stay inside 64 bits.
    if (overflow || magnitude > (kCap - digit) / 10) {
      overflow = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }

  // The fraction only decides the rounding: its first digit against 5, and whether anything
  // non-zero follows a 5.
  int firstFraction = 0;
  bool restNonZero = false;
  if (i < end && text.at(i) == QLatin1Char('.')) {
    ++i;
    bool first = true;
    for (; i < end && isDigit(text.at(i)); ++i) {
      anyDigit = true;
      const int digit = text.at(i).unicode() - '0';
      if (first) {
        firstFraction = digit;
        first = false;
      } else if (digit != 0) {
        restNonZero = true;
      }
    }
  }
  if (i != end || !anyDigit) return {0, ReadFailure::kNotANumber};
  if (overflow) return {0, ReadFailure::kOutOfRange};

  const bool up = firstFraction > 5 || (firstFraction == 5 && (restNonZero || magnitude % 2 != 0));
  if (up) ++magnitude;
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < minimum || value > maximum) return {value, ReadFailure::kOutOfRange};
  return {value, ReadFailure::kNone};
}

}  // namespace decimalreading
