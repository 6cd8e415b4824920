// The rules a row must keep for the columns of its table, applied by inserts and updates before
// anything is written: the default of a column an insert leaves out, a value in every required
// column, no empty text where the column allows none.
#pragma once

#include <string_view>
#include <vector>

#include "jet/database.h"
#include "jet/status.h"
#include "jet/value.h"
#include "write/default_value.h"

namespace jet {

// Gives each column not `given` (and not filled by the engine, as an autonumber) its default
// value, converted as a given value would be. `clock` tells the time for Now(), Date() and
// Time(). A default the engine cannot evaluate, or one the column cannot hold, refuses the row,
// naming the column and the expression.
Status FillDefaults(const std::vector<ColumnDef>& columns, const std::vector<bool>& given,
                    std::vector<Value>* row, Clock clock = LocalNowDays);

// Refuses a row holding null in a column that requires a value (a Yes/No column is never null),
// or an empty text in a column that allows none, naming the column; `outcome` ends the message
// ("the row is not written").
Status CheckColumnRules(const std::vector<ColumnDef>& columns, const std::vector<Value>& row,
                        std::string_view outcome);

}  // namespace jet
