// Row encoding for the rows a new file starts with.
//
// A Jet 4 row: the column count (u16), the fixed part (each fixed column at its offset), the
// variable values one after another, then, read backwards from the end: the null mask (one bit
// per column, set when the value is present; a Boolean's value is its bit), the number of
// variable columns (u16), their start offsets from the last to the first (u16 each), and the
// offset where the variable data ends (u16).
#include "create_row.h"

#include <algorithm>
#include <cstring>

#include "text_codec.h"

namespace jet::create {

namespace {

constexpr uint32_t kInlineLongValue = 0x80000000;  // long value kept in the row itself

Status Refuse(const NewColumn& column, const std::string& why) {
  return Status(ErrorCode::kInvalidValue, "column " + column.name + ": " + why);
}

void PutLittle(std::string& row, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) row[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

Result<std::string> EncodeRow(const std::vector<NewColumn>& columns,
                              const std::vector<Value>& values) {
  const size_t count = columns.size();
  std::vector<const NewColumn*> by_number(count, nullptr);
  size_t fixed_size = 0;
  size_t var_count = 0;
  for (const NewColumn& c : columns) {
    if (c.number >= count) return Refuse(c, "column number out of range");
    by_number[c.number] = &c;
    if (c.fixed() && c.type != ColumnType::kBoolean)
      fixed_size = std::max<size_t>(fixed_size, c.fixed_offset + c.length);
    if (!c.fixed()) var_count = std::max<size_t>(var_count, c.var_index + 1u);
  }

  std::string row(2 + fixed_size, '\0');
  PutLittle(row, 0, count, 2);
  std::string null_mask((count + 7) / 8, '\0');
  std::vector<uint16_t> var_start(var_count, 0);

  auto value_of = [&](uint16_t number) -> const Value& {
    static const Value kNull;
    return number < values.size() ? values[number] : kNull;
  };

  // Fixed columns first, then the variable ones in slot order.
  for (const NewColumn* c : by_number) {
    if (c == nullptr || !c->fixed()) continue;
    const Value& v = value_of(c->number);
    if (v.is_null()) continue;
    const size_t at = 2 + c->fixed_offset;
    switch (c->type) {
      case ColumnType::kBoolean:
        if (v.kind() != Value::Kind::kBool) return Refuse(*c, "needs a Boolean");
        if (!v.bool_value()) continue;  // false is a clear bit
        break;
      case ColumnType::kByte:
      case ColumnType::kInteger:
      case ColumnType::kLong:
        if (v.kind() != Value::Kind::kInt) return Refuse(*c, "needs a whole number");
        PutLittle(row, at, static_cast<uint64_t>(v.int_value()), c->length);
        break;
      case ColumnType::kDouble:
      case ColumnType::kDateTime: {
        if (v.kind() != Value::Kind::kDouble && v.kind() != Value::Kind::kDateTime)
          return Refuse(*c, "needs a number");
        uint64_t bits;
        const double d = v.double_value();
        std::memcpy(&bits, &d, sizeof bits);
        PutLittle(row, at, bits, 8);
        break;
      }
      default:
        return Refuse(*c, "a fixed column of this kind is not written by the creator");
    }
    null_mask[c->number / 8] |= static_cast<char>(1 << (c->number % 8));
  }

  std::vector<const NewColumn*> var_columns(var_count, nullptr);
  for (const NewColumn* c : by_number)
    if (c != nullptr && !c->fixed()) var_columns[c->var_index] = c;
  for (size_t slot = 0; slot < var_count; ++slot) {
    var_start[slot] = static_cast<uint16_t>(row.size());
    const NewColumn* c = var_columns[slot];
    if (c == nullptr) continue;
    const Value& v = value_of(c->number);
    if (v.is_null()) continue;
    std::string bytes;
    switch (c->type) {
      case ColumnType::kText:
        if (v.kind() != Value::Kind::kText) return Refuse(*c, "needs a text");
        if (!Utf8ToUtf16Le(v.text(), &bytes)) return Refuse(*c, "the text is not valid UTF-8");
        if (bytes.size() > c->length) return Refuse(*c, "the text is too long");
        break;
      case ColumnType::kBinary:
        if (v.kind() != Value::Kind::kBytes) return Refuse(*c, "needs bytes");
        bytes = v.text();
        if (bytes.size() > c->length) return Refuse(*c, "the value is too long");
        break;
      case ColumnType::kOle:
      case ColumnType::kMemo: {
        std::string data;
        if (c->type == ColumnType::kMemo) {
          if (v.kind() != Value::Kind::kText || !Utf8ToUtf16Le(v.text(), &data))
            return Refuse(*c, "needs a text");
        } else {
          if (v.kind() != Value::Kind::kBytes) return Refuse(*c, "needs bytes");
          data = v.text();
        }
        // The 12-byte long value header: length with the inline flag, then no page pointer.
        AppendU32(bytes, static_cast<uint32_t>(data.size()) | kInlineLongValue);
        AppendU32(bytes, 0);
        AppendU32(bytes, 0);
        bytes += data;
        break;
      }
      default:
        return Refuse(*c, "a variable column of this kind is not written by the creator");
    }
    row += bytes;
    null_mask[c->number / 8] |= static_cast<char>(1 << (c->number % 8));
  }

  if (var_count > 0) {
    AppendU16(row, static_cast<uint16_t>(row.size()));  // end of the variable data
    for (size_t slot = var_count; slot-- > 0;) AppendU16(row, var_start[slot]);
    AppendU16(row, static_cast<uint16_t>(var_count));
  }
  row += null_mask;
  if (row.size() > kPageSize - 16)
    return Status(ErrorCode::kUnsupported,
                  "a row of " + std::to_string(row.size()) + " bytes does not fit a data page");
  return row;
}

}  // namespace jet::create
