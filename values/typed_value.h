// What a user typed into a bound text box, turned into a value for one column, or the reason
// the column cannot take it. Checking before writing lets the refusal name the field in the
// user's terms, and keeps a record from being written with some of its fields converted.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "base/outcome.h"
#include "jet/database.h"
#include "jet/value.h"

namespace typed {

// The value for the column, or the reason the column cannot take the text: a clause to be set
// inside a sentence ("\"abc\" is not a number").
using Converted = Outcome<jet::Value>;

// An empty text gives a null value (refused for a column that requires one). Whole-number
// columns take the whole-number rule within their own range; Single and Double a decimal
// number; Text at most its column's characters. Other kinds are handed on as text for the
// database to convert.
Converted convert(const QString& text, const jet::ColumnDef& column);

// The values a whole-number column takes: Byte 0 to 255, Integer -32768 to 32767, Long
// -2147483648 to 2147483647.
struct WholeRange {
  int64_t low;
  int64_t high;
};
// The range of a column of kind `type`; empty for a kind that holds no whole numbers.
std::optional<WholeRange> wholeRange(jet::ColumnType type);

// True for the column kinds that hold whole numbers: Byte, Integer and Long. They are read
// through the cursor's integer fast path, and typed text for them follows the whole-number rule.
bool isWholeColumn(jet::ColumnType type);

// The value of `column` (a position in cursor.table().columns) in the cursor's current row, a
// whole-number column's through the fast path; null when the field cannot be read.
jet::Value stored(const jet::Cursor& cursor, int column);

}  // namespace typed
