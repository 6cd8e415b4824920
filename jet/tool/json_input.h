// Reading the JSON objects that `insert` and `update` take: column names to values, in the
// value forms `dump` writes. Numbers without a fraction or exponent become whole numbers, other
// numbers doubles, strings text (the engine converts text for the column it goes to), true and
// false Booleans, null a null. Binary and OLE columns take the lowercase hex strings `dump`
// writes; ParseRow turns those into bytes with the table's definition at hand. Text that is not
// valid JSON is refused, not mended: bytes that are not UTF-8 (utf8_check.h), an escape naming
// half a surrogate pair, and an object that names one column twice.
#pragma once

#include <string>
#include <string_view>

#include "jet/database.h"

namespace mdbtool {

// Parses one JSON object; false with a message in *error when it is not one.
bool ParseRow(std::string_view json, const jet::TableDef& table, jet::NamedValues* out,
              std::string* error);

}  // namespace mdbtool
