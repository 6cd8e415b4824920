// Column default values: the expression a column's DefaultValue property holds, evaluated to
// the value an insert stores when it leaves the column out.
//
// The engine evaluates the forms a default is usually written in (an optional leading "=" and
// blanks around are ignored; words without regard to case):
//   number literals        0   -12   2.5   1e3      (kept as their text, so that the column's
//                                                    own conversion rounds them exactly)
//   quoted strings         "abc"  'abc'             (a doubled quote stands for one)
//   Yes/No words           True False Yes No On Off
//   date literals          #12/31/2024#  #12/31/2024 13:45:10#  #1/2/2024 1:45 PM#
//                          #2024-12-31#  #2024-12-31 13:45#  #13:45#   (month first, as US)
//   Null
//   Now()  Date()  Time()  the local date and time, the date alone, the time of day alone
//   GenGUID()              a new random replication ID
// Anything else (another column, arithmetic, other functions) is not evaluated: kUnsupported,
// so that an insert refuses rather than store a null where the product would compute a value.
#pragma once

#include <string_view>

#include "jet/status.h"
#include "jet/value.h"

namespace jet {

// The local date and time as the format's day count (days since 1899-12-30); asked only by
// defaults that need the clock.
using Clock = double (*)();

Result<Value> EvaluateDefault(std::string_view expression, Clock clock);

// Whether `expression` holds anything once blanks (and a leading "=") are taken away.
bool HasDefault(std::string_view expression);

// The local date and time now, to the second, as a day count.
double LocalNowDays();

}  // namespace jet
