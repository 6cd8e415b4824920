// A check, made before anything is written, that a value will be taken by a column: so that a
// run table is not emptied for records the database would then refuse.
//
// A text is converted the way a typed text is for its column (typed_value.h), so the database
// gets the column's own kind. Other values are checked for what commonly goes wrong: a null in
// a required column, a number outside a whole-number column's range, a text form too long for
// a text column. Kinds it does not know it lets through; the database still has the last word.
#pragma once

#include <QString>

#include "jet/database.h"

namespace columnfit {

struct Fitted {
  jet::Value value;  // what to store
  QString failure;   // empty when the column takes the value; else why not, naming the column
};

Fitted fit(const jet::ColumnDef& column, const jet::Value& value);

}  // namespace columnfit
