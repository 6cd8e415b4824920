// The rows a new file starts with, encoded by the engine's row encoder (row_encoder.h).
//
// They take the one form every row has; what differs is what the creator is given and what a
// new file holds. Values come by column number, of the very kind their column takes (they are
// not converted for it, so a value of another kind is refused); text must be valid UTF-8 and is
// kept as UTF-16LE, never compressed; a long value (Memo, OLE) is kept in the row itself, since
// a new file has no long value pages, and a row it makes too large is refused.
#include "create/create_row.h"

#include <algorithm>

#include "format/long_value_ref.h"
#include "format/text_codec.h"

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

}  // namespace

// The shape's columns stand in the order of their numbers, so that the values, given by number,
// are the encoder's values by position as they come.
Result<NewRowEncoder> NewRowEncoder::For(const std::vector<NewColumn>& columns) {
  NewRowEncoder encoder;
  const size_t count = columns.size();
  std::vector<const NewColumn*> by_number(count, nullptr);
  for (const NewColumn& c : columns) {
    if (c.number >= count) return Refuse(c, "column number out of range");
    if (by_number[c.number] != nullptr) return Refuse(c, "column number given twice");
    by_number[c.number] = &c;
  }
  RowShape& shape = encoder.shape_;
  shape.column_count = static_cast<uint16_t>(count);
  for (const NewColumn* c : by_number) {
    encoder.by_number_.push_back(*c);
    RowColumn rc;
    rc.name = c->name;
    rc.type = c->type;
    rc.number = c->number;
    rc.fixed = c->fixed();
    rc.fixed_offset = c->fixed_offset;
    rc.var_index = c->var_index;
    rc.length = c->length;
    rc.compressible = false;  // a new file's text is UTF-16LE
    if (c->fixed() && c->type != ColumnType::kBoolean)
      shape.fixed_size = std::max<uint16_t>(shape.fixed_size, c->fixed_offset + c->length);
    if (!c->fixed()) shape.var_slots = std::max<uint16_t>(shape.var_slots, c->var_index + 1);
    shape.columns.push_back(rc);
  }
  return encoder;
}

Result<std::string> NewRowEncoder::Encode(const std::vector<Value>& values) const {
  for (const NewColumn& c : by_number_) {
    static const Value kNull;
    JET_RETURN_IF_ERROR(CheckValue(c, c.number < values.size() ? values[c.number] : kNull));
  }
  std::vector<Value> padded;
  if (values.size() != by_number_.size()) {
    padded = values;
    padded.resize(by_number_.size());
  }
  return EncodeRow(
      shape_, values.size() == by_number_.size() ? values : padded,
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
