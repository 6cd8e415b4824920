// Index keys: the byte strings an index stores for a row's indexed values.
//
// Keys compare as plain byte strings (memcmp order), so every column kind is encoded so that
// byte order is value order:
// - each column starts with a flag byte: 0x7F for a value, 0x00 for null (nulls sort first);
// - whole numbers are big-endian with the sign bit flipped (Byte has no sign and is kept);
// - floating point numbers are big-endian; a positive one gets its sign bit flipped, a
//   negative one has every bit flipped;
// - text is written in the general sort order (see text_sort_key.h);
// - a descending column has every byte of its part (flag included) inverted.
#pragma once

#include <string>
#include <vector>

#include "jet/status.h"
#include "jet/value.h"

namespace jet {

// One column of an index, as the key encoder needs it.
struct KeyColumn {
  ColumnType type = ColumnType::kLong;
  bool ascending = true;
  std::string name;  // for error messages
};

// Whether the engine can build keys for an index column of this kind.
bool IsKeyEncodable(ColumnType type);

// Appends the key part of one column to `key`. `value` must already have the column's kind
// (see value_convert.h): an int for whole numbers, a double for Single, Double and DateTime,
// text for Text. Fails for a kind the engine does not index, or a text outside the sort table.
Status AppendKeyColumn(const KeyColumn& column, const Value& value, std::string* key);

// The whole key of a row for an index of `columns`; `values` in the same order.
Result<std::string> EncodeIndexKey(const std::vector<KeyColumn>& columns,
                                   const std::vector<Value>& values);

}  // namespace jet
