// The rows a new file starts with, encoded by the engine's row encoder (row_encoder.h).
//
// They take the one form every row has; what differs is what the creator is given and what a
// new file holds. Values come by column number, of the very kind their column takes (they are
// not converted for it, so a value of another kind is refused); text must be valid UTF-8 and is
// kept as UTF-16LE, never compressed; a long value (Memo, OLE) is kept in the row itself, since
// a new file has no long value pages, and a row it makes too large is refused.
#include "create_row.h"

#include <algorithm>

#include "long_value.h"
#include "row_encoder.h"
#include "text_codec.h"

namespace jet::create {

namespace {

Status Refuse(const NewColumn& column, const std::string& why) {
  return Status(ErrorCode::kInvalidValue, "column " + column.name + ": " + why);
}

// Whether `v` is a value the creator writes into `column`.
Status CheckValue(const NewColumn& column, const Value& v) {
  if (v.is_null()) return Status::Ok();
  using K = Value::Kind;
  std::string utf16;
  switch (column.type) {
    case ColumnType::kBoolean:
      return v.kind() == K::kBool ? Status::Ok() : Refuse(column, "needs a Boolean");
    case ColumnType::kByte:
    case ColumnType::kInteger:
    case ColumnType::kLong:
      return v.kind() == K::kInt ? Status::Ok() : Refuse(column, "needs a whole number");
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      return v.kind() == K::kDouble || v.kind() == K::kDateTime ? Status::Ok()
                                                                 : Refuse(column, "needs a number");
    case ColumnType::kText:
      if (v.kind() != K::kText) return Refuse(column, "needs a text");
      return Utf8ToUtf16Le(v.text(), &utf16) ? Status::Ok()
                                             : Refuse(column, "the text is not valid UTF-8");
    case ColumnType::kMemo:
      return v.kind() == K::kText && Utf8ToUtf16Le(v.text(), &utf16)
                 ? Status::Ok()
                 : Refuse(column, "needs a text");
    case ColumnType::kBinary:
    case ColumnType::kOle:
      return v.kind() == K::kBytes ? Status::Ok() : Refuse(column, "needs bytes");
    default:
      return Refuse(column, column.fixed()
                                ? "a fixed column of this kind is not written by the creator"
                                : "a variable column of this kind is not written by the creator");
  }
}

// The row's shape from the definition's columns: as many columns as the definition lists, the
// fixed part as long as its fixed columns reach, a slot for every variable column.
Result<RowShape> ShapeOf(const std::vector<NewColumn>& columns) {
  RowShape shape;
  shape.column_count = static_cast<uint16_t>(columns.size());
  for (const NewColumn& c : columns) {
    if (c.number >= columns.size()) return Refuse(c, "column number out of range");
    RowColumn rc;
    rc.name = c.name;
    rc.type = c.type;
    rc.number = c.number;
    rc.fixed = c.fixed();
    rc.fixed_offset = c.fixed_offset;
    rc.var_index = c.var_index;
    rc.length = c.length;
    rc.compressible = false;  // a new file's text is UTF-16LE
    if (c.fixed() && c.type != ColumnType::kBoolean)
      shape.fixed_size = std::max<uint16_t>(shape.fixed_size, c.fixed_offset + c.length);
    if (!c.fixed()) shape.var_slots = std::max<uint16_t>(shape.var_slots, c.var_index + 1);
    shape.columns.push_back(rc);
  }
  return shape;
}

}  // namespace

Result<std::string> EncodeRow(const std::vector<NewColumn>& columns,
                              const std::vector<Value>& values) {
  auto shape = ShapeOf(columns);
  if (!shape.ok()) return shape.status();
  // The encoder takes the values in the order of the columns.
  std::vector<Value> by_position;
  by_position.reserve(columns.size());
  for (const NewColumn& c : columns) {
    by_position.push_back(c.number < values.size() ? values[c.number] : Value::Null());
    JET_RETURN_IF_ERROR(CheckValue(c, by_position.back()));
  }
  return jet::EncodeRow(
      *shape, by_position,
      [](const RowColumn&, const std::string& bytes, size_t room) -> Result<std::string> {
        std::string field = InlineLongValueField(bytes);
        if (field.size() > room) {
          return Status(ErrorCode::kUnsupported,
                        "a row of " + std::to_string(kMaxRowSize - room + field.size()) +
                            " bytes does not fit a data page");
        }
        return field;
      });
}

}  // namespace jet::create
