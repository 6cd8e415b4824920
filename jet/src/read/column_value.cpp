// Decoding each column kind from its stored bytes.
#include "read/column_value.h"

#include <algorithm>
#include <array>
#include <string>

#include "format/text_codec.h"
#include "read/long_value.h"
#include "util/coding.h"
#include "util/errors.h"

namespace jet {

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr uint8_t kDecimalNegative = 0x80;

Status ColumnDamaged(const Pager& pager, uint32_t page, const ColumnLayout& column,
                     const std::string& what) {
  return CorruptPage(pager.path(), page, "column '" + column.name + "': " + what);
}

}  // namespace

std::string DecimalText(const uint8_t* stored, uint8_t scale) {
  Uint128 magnitude = 0;
  for (int word = 0; word < 4; ++word) {
    magnitude = (magnitude << 32) | GetU32(stored + 1 + 4 * word);
  }
  std::string digits;
  while (magnitude != 0) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  }
  // At least one digit before the point, and `scale` after it.
  while (digits.size() < static_cast<size_t>(scale) + 1) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  if (scale > 0) digits.insert(digits.end() - scale, '.');
  const bool zero = digits.find_first_not_of("0.") == std::string::npos;
  if ((stored[0] & kDecimalNegative) && !zero) digits.insert(digits.begin(), '-');
  return digits;
}

bool DecodeStoredField(uint8_t type_code, uint8_t scale, const uint8_t* p, size_t size, Value* out,
                       size_t* needed) {
  auto fits = [&](size_t n) {
    *needed = n;
    return size >= n;
  };
  switch (type_code) {
    case 0x02:  // Byte
      if (!fits(1)) return false;
      *out = Value::Int(p[0]);
      return true;
    case 0x03:  // Integer
      if (!fits(2)) return false;
      *out = Value::Int(GetI16(p));
      return true;
    case 0x04:  // Long Integer
      if (!fits(4)) return false;
      *out = Value::Int(GetI32(p));
      return true;
    case 0x05:  // Currency
      if (!fits(8)) return false;
      *out = Value::Currency(GetI64(p));
      return true;
    case 0x06:  // Single
      if (!fits(4)) return false;
      *out = Value::Double(static_cast<double>(GetF32(p)));
      return true;
    case 0x07:  // Double
      if (!fits(8)) return false;
      *out = Value::Double(GetF64(p));
      return true;
    case 0x08:  // Date/Time
      if (!fits(8)) return false;
      *out = Value::DateTime(GetF64(p));
      return true;
    case 0x0F: {  // replication ID
      if (!fits(16)) return false;
      std::array<uint8_t, 16> raw;
      std::copy(p, p + 16, raw.begin());
      *out = Value::Guid(raw);
      return true;
    }
    case 0x10:  // Decimal
      if (!fits(17)) return false;
      *out = Value::Decimal(DecimalText(p, scale));
      return true;
    case 0x0A:  // Text
      *out = Value::Text(DecodeStoredText(p, size));
      return true;
    default:  // Binary, and kinds this format does not define: the bytes as stored
      *out = Value::Bytes(std::string(reinterpret_cast<const char*>(p), size));
      return true;
  }
}

Status DecodeColumnValue(Pager& pager, uint32_t page, const ColumnLayout& column,
                         const RowView& row, Value* out) {
  if (column.type_code == static_cast<uint8_t>(ColumnType::kBoolean)) {
    *out = Value::Bool(row.HasValue(column.number));
    return Status::Ok();
  }
  if (!row.HasValue(column.number)) {
    *out = Value::Null();
    return Status::Ok();
  }

  const uint8_t* p = nullptr;
  size_t size = 0;
  if (column.fixed()) {
    size = column.fixed_size();
    const size_t start = RowView::kColumnCountSize + column.fixed_offset;
    if (start + size > row.data_end) {
      return ColumnDamaged(pager, page, column, "the value lies past the row's fixed part");
    }
    p = row.data + start;
  } else {
    if (column.var_index >= row.var_count) {
      *out = Value::Null();
      return Status::Ok();
    }
    uint16_t start = 0;
    uint16_t end = 0;
    if (!row.VarBounds(column.var_index, &start, &end)) {
      return ColumnDamaged(pager, page, column, "the value's offsets are damaged");
    }
    p = row.data + start;
    size = end - start;
  }

  switch (column.type_code) {
    case 0x0C: {  // Memo
      std::string bytes;
      JET_RETURN_IF_ERROR(ReadLongValue(pager, page, p, size, &bytes));
      *out = Value::Text(
          DecodeStoredText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      return Status::Ok();
    }
    case 0x0B: {  // OLE
      std::string bytes;
      JET_RETURN_IF_ERROR(ReadLongValue(pager, page, p, size, &bytes));
      *out = Value::Bytes(std::move(bytes));
      return Status::Ok();
    }
  }
  size_t needed = 0;
  if (!DecodeStoredField(column.type_code, column.scale, p, size, out, &needed)) {
    return ColumnDamaged(
        pager, page, column,
        "the value is " + std::to_string(size) + " bytes, not " + std::to_string(needed));
  }
  return Status::Ok();
}

}  // namespace jet
