// Turning a column's stored bytes in a row into a Value.
//
// Stored forms (all little-endian):
//   Boolean      the null-mask bit, no bytes
//   Byte         1 byte unsigned; Integer 2 bytes signed; Long Integer 4 bytes signed
//   Currency     8 bytes signed, ten-thousandths
//   Single       4 bytes IEEE 754; Double and Date/Time 8 bytes IEEE 754 (Date/Time: days since
//                1899-12-30, the fraction is the time of day)
//   GUID         16 bytes
//   Decimal      17 bytes: a sign byte (0x80 negative), then the magnitude as a 128-bit integer
//                in four 32-bit little-endian words, the most significant word first; the
//                column's scale places the decimal point
//   Text         UTF-16LE or compressed (text_codec.h); Binary raw bytes
//   Memo, OLE    a long value reference (long_value.h)
#pragma once

#include <cstdint>
#include <string>

#include "format/row_format.h"
#include "jet/status.h"
#include "jet/value.h"
#include "read/pager.h"
#include "read/table_definition.h"

namespace jet {

// The value of `column` in `row`, which lies on page `page` (for long values and messages).
Status DecodeColumnValue(Pager& pager, uint32_t page, const ColumnLayout& column,
                         const RowView& row, Value* out);

// Plain decimal text of a stored Decimal's 17 bytes with `scale` digits after the point.
std::string DecimalText(const uint8_t* stored, uint8_t scale);

// The value of the `size` stored bytes at `p` of a column of kind `type_code` (Decimal: at
// `scale`), for every kind but Yes/No (the null mask holds it) and Memo and OLE (their bytes
// refer to long values). When the bytes are fewer than the kind needs, returns false and sets
// `needed`. Unknown kinds give their bytes as stored.
bool DecodeStoredField(uint8_t type_code, uint8_t scale, const uint8_t* p, size_t size, Value* out,
                       size_t* needed);

}  // namespace jet
