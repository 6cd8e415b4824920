// A check, made before anything is written, that a value will be taken by a column: so that a
// run table is not emptied for records the database would then refuse.
//
// A text is converted the way a typed text is for its column (typed_value.h), so the database
// gets the column's own kind. Other values are checked for what commonly goes wrong: a null in
// a required column, a number outside a whole-number column's range, a text form too long for
// a text column. Kinds it does not know it lets through; the database still has the last word.
#pragma once

#include <QString>

#include "base/outcome.h"
#include "jet/database.h"

namespace columnfit {

// What to store, or why the column cannot take the value, naming the column: a clause to be set
// inside a sentence.
Outcome<jet::Value> fit(const jet::ColumnDef& column, const jet::Value& value);

}  // namespace columnfit
