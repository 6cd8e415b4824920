#include "values/id_text_match.h"

#include "values/whole_number.h"

namespace {

// True when `text` is exactly how a whole number is written: an optional minus sign, then
// digits without a leading zero ("0" itself, never "-0"). At most 18 digits, so it fits int64.
bool parseCanonical(const QString& text, int64_t* out) {
  int i = 0;
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative) i = 1;
  const int digits = static_cast<int>(text.size()) - i;
  if (digits < 1 || digits > 18) return false;
  if (text[i] == QLatin1Char('0') && (digits > 1 || negative)) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    value = value * 10 + (c.unicode() - '0');
  }
  *out = negative ? -value : value;
  return true;
}

}  // namespace

IdTextMatch::IdTextMatch(const QString& boxText) : text_(boxText) {
  isWholeNumberText_ = parseCanonical(text_, &number_);
}

bool IdTextMatch::matches(const jet::Value& stored) const {
  switch (stored.kind()) {
    case jet::Value::Kind::kNull:
      return false;
    case jet::Value::Kind::kInt:
      return matchesInt(stored.int_value());
    default:
      return valuetext::of(stored) == text_;
  }
}
