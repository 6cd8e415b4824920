// A check, made before anything is written, that a value will be taken by a column: so that a
// run table is not emptied for records the database would then refuse.
//
// It covers what commonly goes wrong: a null in a required column, a number outside a whole-
// number column's range, a text that is no number for a number column, a text too long for a
// text column. Kinds it does not know it lets through; the database still has the last word.
#pragma once

#include <QString>

#include "jet/database.h"

namespace columnfit {

// Empty when `value` fits `column`; otherwise why not, naming the column and the value.
QString whyNot(const jet::ColumnDef& column, const jet::Value& value);

}  // namespace columnfit
