// Checking and converting the values handed to a write for the columns that will hold them.
//
// Every value is converted to the kind its column stores before anything is written, and a
// value the column cannot take is refused with kInvalidValue, naming the column and the value:
// - whole-number columns (Byte, Integer, Long Integer) take whole numbers in range, and text
//   holding a decimal number: blanks around it are ignored and a fraction is rounded to the
//   nearest whole number, a half to the even neighbour ("2.5" gives 2, "3.5" gives 4);
// - Single, Double and Currency take numbers, and text holding a decimal number (Currency keeps
//   four digits after the point, rounding a half to even); Decimal keeps its column's scale;
// - Text takes text of at most the column's length in characters (and numbers, as their text);
// - Boolean takes true/false, numbers (0 is false) and the texts true, false, yes, no, on, off;
// - Date/Time takes a date (days since 1899-12-30), a number of days, or text
//   "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DDTHH:MM:SS.fff";
// - Binary and OLE take bytes (Binary at most its length); GUID takes 16 bytes or
//   "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
// A null is refused for a required column.
#pragma once

#include <string>
#include <string_view>

#include "jet/database.h"
#include "jet/status.h"
#include "jet/value.h"

namespace jet {

// A value as a message shows it: text in quotes, Currency with its four decimals, a number as
// the shortest text that reads back as the same number, bytes by their count.
std::string ValueInMessage(const Value& v);

// The value `in` converted for `column`.
Result<Value> ConvertForColumn(const ColumnDef& column, const Value& in);
// Whether ConvertForColumn gives back Value::Int(in.int_value()): a whole number in range for a
// whole-number column, the common value of a bulk insert, taken without building a result.
bool TakenAsIs(const ColumnDef& column, const Value& in);

// Reads a decimal number ("-12.5", " 3 ", "1e3") scaled by 10^scale and rounded to a whole
// number, a half to the even neighbour. False when the text is no number or out of the
// 64-bit range.
bool ParseScaledDecimal(std::string_view text, int scale, int64_t* out);

// Reads "YYYY-MM-DD", optionally followed by "T" or a blank and "HH:MM", ":SS" and ".fff", as
// the format's day count (days since 1899-12-30; before that day the fraction still counts the
// time of day forward, so the number is the negative day minus the fraction).
bool ParseDateText(std::string_view text, double* days);

}  // namespace jet
