#include "values/whole_number.h"

#include "values/decimal_reading.h"

namespace whole {

Conversion fromText(const QString& text) {
  const decimalreading::Whole read = decimalreading::readWhole(text, INT16_MIN, INT16_MAX);
  switch (read.status) {
    case decimalreading::ReadStatus::kOk:
      return {static_cast<int16_t>(read.value), Failure::kNone};
    case decimalreading::ReadStatus::kEmpty:
      return {std::nullopt, Failure::kEmpty};
    case decimalreading::ReadStatus::kNotANumber:
      return {std::nullopt, Failure::kNotANumber};
    case decimalreading::ReadStatus::kOutOfRange:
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
