// Rows: how one row of a table lays out its values.
//
// Layout (Jet 4), from the row's first byte:
//   2 bytes   number of columns the row was written with (rows keep the count they were written
//             with, so a column added later is missing from older rows)
//   fixed part: each fixed column's value at 2 + its fixed offset
//   variable part: the values of the variable columns, one after another
// and from the row's last byte backwards:
//   null mask: (column count + 7) / 8 bytes; bit n (low bit of the first byte first) is column
//             number n: 1 has a value, 0 null. A Boolean's value is its bit.
//   2 bytes   number of variable columns stored in the row
//   offsets:  that number + 1 entries of 2 bytes, stored last-to-first: entry k is where the
//             k-th variable column starts (from the row's first byte), entry k + 1 where it
//             ends; the last entry is the end of the variable part.
// The variable-column count and its offsets are there only when the table has variable columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/coding.h"

namespace jet {

struct RowView {
  static constexpr size_t kColumnCountSize = 2;

  const uint8_t* data = nullptr;  // the row's first byte
  uint16_t size = 0;              // bytes in the row
  uint16_t column_count = 0;      // columns the row was written with
  uint16_t mask_offset = 0;       // where the null mask starts
  uint16_t var_count = 0;         // variable columns stored in the row
  uint16_t offsets_start = 0;     // where the offset table starts (end of the values)
  uint16_t data_end = 0;          // end of the values: the fixed part may not reach past it

  // Reads the row's frame; false when the counts do not fit in `size` bytes.
  static bool Decode(const uint8_t* data, size_t size, bool has_var_columns, RowView* out) {
    if (size < kColumnCountSize + 1 || size > 0xFFFF) return false;
    RowView v;
    v.data = data;
    v.size = static_cast<uint16_t>(size);
    v.column_count = GetU16(data);
    const size_t mask_size = (static_cast<size_t>(v.column_count) + 7) / 8;
    if (mask_size + kColumnCountSize > size) return false;
    v.mask_offset = static_cast<uint16_t>(size - mask_size);
    if (has_var_columns) {
      if (v.mask_offset < kColumnCountSize + 2) return false;
      v.var_count = GetU16(data + v.mask_offset - 2);
      const size_t table_size = 2 * (static_cast<size_t>(v.var_count) + 1);
      if (table_size + 2 + kColumnCountSize > v.mask_offset) return false;
      v.offsets_start = static_cast<uint16_t>(v.mask_offset - 2 - table_size);
      // The end of the variable part bounds the fixed part too.
      const uint16_t eod = v.VarOffset(v.var_count);
      if (eod < kColumnCountSize || eod > v.offsets_start) return false;
      v.data_end = eod;
    } else {
      v.offsets_start = v.mask_offset;
      v.data_end = v.mask_offset;
    }
    *out = v;
    return true;
  }

  // Whether column number `number` has a value (for a Boolean: is true) in this row.
  bool HasValue(uint16_t number) const {
    if (number >= column_count) return false;
    return (data[mask_offset + number / 8] >> (number % 8)) & 1;
  }

  // Entry k of the offset table (k <= var_count).
  uint16_t VarOffset(uint16_t k) const { return GetU16(data + mask_offset - 4 - 2 * k); }

  // Bounds of the k-th variable column; false when it is not stored or its offsets are damaged.
  bool VarBounds(uint16_t k, uint16_t* start, uint16_t* end) const {
    if (k >= var_count) return false;
    const uint16_t s = VarOffset(k);
    const uint16_t e = VarOffset(static_cast<uint16_t>(k + 1));
    if (s < kColumnCountSize || s > e || e > offsets_start) return false;
    *start = s;
    *end = e;
    return true;
  }
};

}  // namespace jet
