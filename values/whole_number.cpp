#include "values/whole_number.h"

#include "values/decimal_text.h"

namespace whole {

Conversion fromText(const QString& text) {
  const decimaltext::Whole read = decimaltext::readWhole(text, INT16_MIN, INT16_MAX);
  switch (read.outcome) {
    case decimaltext::Outcome::kOk:
      return {static_cast<int16_t>(read.value), Failure::kNone};
    case decimaltext::Outcome::kEmpty:
      return {std::nullopt, Failure::kEmpty};
    case decimaltext::Outcome::kNotANumber:
      return {std::nullopt, Failure::kNotANumber};
    case decimaltext::Outcome::kOutOfRange:
      break;
  }
  return {std::nullopt, Failure::kOutOfRange};
}

QString describeFailure(const Conversion& conversion, const QString& text) {
  const QString quoted = QLatin1Char('"') + text + QLatin1Char('"');
  switch (conversion.failure) {
    case Failure::kNone:
      return QString();
    case Failure::kEmpty:
      return QStringLiteral("no number was entered");
    case Failure::kNotANumber:
      return quoted + QStringLiteral(" is not a number");
    case Failure::kOutOfRange:
      break;
  }
  return quoted + QStringLiteral(" is outside the whole numbers -32768 to 32767");
}

QString toText(int value) { return QString::number(value); }

}  // namespace whole
