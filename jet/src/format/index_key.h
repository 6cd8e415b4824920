// Index keys: the byte strings an index stores for a row's indexed values.
//
// Keys compare as plain byte strings (memcmp order), so every column kind is encoded so that
// byte order is value order:
// - each column starts with a flag byte: 0x7F for a value, 0x00 for null (nulls sort first);
// - whole numbers are big-endian with the sign bit flipped (Byte has no sign and is kept);
// - floating point numbers are big-endian; a positive one gets its sign bit flipped, a
//   negative one has every bit flipped;
// - Yes is 0x00, No 0xFF (Yes sorts first);
// - a Decimal is 0xFF (zero and above) or 0x00 (below zero), then its unscaled magnitude in 16
//   bytes big-endian, every bit flipped below zero;
// - a Replication ID is its three leading fields big-endian, then its last eight bytes, in two
//   groups of eight with a mark after each (0x09, then 0x08);
// - text and memo are written in the general sort order (see text_sort_key.h);
// - a descending column has every byte of its part (flag included) inverted, except a
//   decimal's sign byte and the first group mark of a replication ID; a descending text gets
//   a 0x00 after its inverted bytes.
// The product's own index entries of every kind show these forms (the sort-order fixture).
// Binary and OLE columns have no key the engine knows.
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
// text for Text and Memo, a bool for Yes/No, decimal text with the column's scale for Decimal,
// the 16 stored bytes for a Replication ID. Fails for a kind the engine does not index, or a text
// outside the sort table.
Status AppendKeyColumn(const KeyColumn& column, const Value& value, std::string* key);

// The whole key of a row for an index of `columns`; `values` in the same order.
Result<std::string> EncodeIndexKey(const std::vector<KeyColumn>& columns,
                                   const std::vector<Value>& values);

}  // namespace jet
