// Whole numbers as the program computes with them: 16-bit signed integers, read from text and
// written as text by one rule everywhere.
//
// Text to number: a decimal number, blanks around it ignored, a fraction rounded to the nearest
// whole number with a half going to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2).
// Number to text: decimal digits, a minus sign when negative, nothing else.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "jet/value.h"
#include "values/decimal_reading.h"

namespace whole {

struct Conversion {
  std::optional<int16_t> value;  // set when the text converted
  decimalreading::ReadFailure failure = decimalreading::ReadFailure::kNone;
  explicit operator bool() const { return value.has_value(); }
};

// Converts a text to a 16-bit whole number by the rule above.
Conversion fromText(const QString& text);

// A sentence for a failed conversion, naming what was typed: "... is not a number".
QString describeFailure(const Conversion& conversion, const QString& text);

// The decimal text of a whole number.
QString toText(int value);

}  // namespace whole

namespace valuetext {

// The text form of a stored value as the screens show and compare it: a whole number as its
// decimal digits (a stored 7 is "7"), a Double or Single in the shortest form that reads back
// (0.05 is "0.05"), text unchanged, a null value empty. `localeDecimal` uses the user's locale
// decimal separator, as the simulator's command line wants failure rates.
QString of(const jet::Value& value, bool localeDecimal = false);

// The same for a value read from a column of kind `column`: a Single column's value, which
// arrives widened to double, is written as the shortest text that reads back as a Single.
QString of(const jet::Value& value, jet::ColumnType column, bool localeDecimal = false);

}  // namespace valuetext
