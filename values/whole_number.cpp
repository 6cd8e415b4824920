/*
 * Applies the shared decimal reader to the signed 16-bit range and words its failures for the
 * user.
 */
#include "values/whole_number.h"

namespace whole {

Conversion fromText(const QString& text) {
  // "32767.4" rounds to 32767 and is taken; "32767.5" rounds to the even 32768 and is out of
  // range.
  const decimalreading::Whole read = decimalreading::readWhole(text, INT16_MIN, INT16_MAX);
  // The reader can return a number along with kOutOfRange; it is dropped here, so the narrowing
  // cast below never truncates.
  if (read.failure != decimalreading::ReadFailure::kNone) return {std::nullopt, read.failure};
  return {static_cast<int16_t>(read.value), read.failure};
}

QString describeFailure(const Conversion& conversion, const QString& text) {
  const QString quoted = QLatin1Char('"') + text + QLatin1Char('"');
  using decimalreading::ReadFailure;
  switch (conversion.failure) {
    case ReadFailure::kNone:
      return QString();
    case ReadFailure::kEmpty:
      return QStringLiteral("no number was entered");
    case ReadFailure::kNotANumber:
      return quoted + QStringLiteral(" is not a number");
    case ReadFailure::kOutOfRange:
      break;
  }
  return quoted + QStringLiteral(" is outside the whole numbers -32768 to 32767");
}

QString toText(int value) { return QString::number(value); }

}  // namespace whole
