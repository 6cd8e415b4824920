// Row encoding: the bytes of a row for a table's data page, the counterpart of reading one
// (row_decoder.h); the layout is row_format.h's. It is the one encoder of rows: the writer's
// rows of existing tables and the rows a new file starts with (create_row.h) both come from
// EncodeRow, each with its own shape and its own store of long values.
//
// Text is stored compressed (FF FE, then one byte per character) when its column allows it and
// every character is from U+0001 to U+00FF; otherwise as UTF-16LE. Memo and OLE values go
// through a LongValueStore, which returns the reference to put in the row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jet/status.h"
#include "jet/value.h"

namespace jet {

// What encoding needs to know of one column.
struct RowColumn {
  std::string name;
  ColumnType type = ColumnType::kText;
  uint16_t number = 0;  // bit in the null mask
  bool fixed = false;
  uint16_t fixed_offset = 0;  // fixed columns: place in the fixed part
  uint16_t var_index = 0;     // variable columns: slot in the offset table
  uint16_t length = 0;        // bytes of a fixed value; maximum bytes of a variable one
  bool compressible = false;  // text may be stored compressed
  uint8_t scale = 0;          // Decimal
};

struct RowShape {
  uint16_t column_count = 0;  // columns a row holds (the null mask's bits)
  uint16_t var_slots = 0;     // variable offset table entries (without the end entry)
  uint16_t fixed_size = 0;    // bytes of the fixed part
  std::vector<RowColumn> columns;
};

// Stores a long value's bytes and returns the 12-byte reference (or the reference followed by
// the bytes, for a value kept inside the row). `room` is what the row can still spare.
using LongValueStore = std::function<Result<std::string>(const RowColumn& column,
                                                         const std::string& bytes, size_t room)>;

// The largest row a data page can hold: the page less its header and one slot.
inline constexpr size_t kMaxRowSize = 4096 - 14 - 2;

// Encodes a row; `values` by position in shape.columns, each already converted for its column.
// REQUIRES: values.size() == shape.columns.size().
Result<std::string> EncodeRow(const RowShape& shape, const std::vector<Value>& values,
                              const LongValueStore& long_values);

// The stored bytes of a text: compressed when allowed and possible, else UTF-16LE.
std::string EncodeStoredText(const std::string& utf8, bool compressible);

// The unscaled magnitude of plain decimal text at a column's scale (its digits, the point
// left out) and whether it is below zero (a minus sign and a magnitude above zero).
struct DecimalDigits {
  bool negative = false;
  __extension__ unsigned __int128 magnitude = 0;
};
DecimalDigits ReadDecimalDigits(const std::string& plain);

// The 17 stored bytes of a Decimal given as plain decimal text at the column's scale.
std::string EncodeDecimal(const std::string& plain, uint8_t scale);

}  // namespace jet
