// Row decoding for writes; see row_decoder.h.
#include "write/row_decoder.h"

#include <string>

#include "format/text_codec.h"
#include "read/column_value.h"
#include "write/long_value_store.h"

namespace jet {

namespace {

// Little-endian: the bytes 34 12 give 0x1234. Nothing is checked against the end of `b`, so
// callers must bound `at` + `n` first.
uint64_t Get(const std::string& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

struct Frame {
  size_t mask_at = 0;
  uint16_t columns = 0;
  uint16_t var_count = 0;
};

// Stored text (plain or compressed UTF-16LE) as UTF-8.
std::string StoredText(const std::string& stored) {
  return DecodeStoredText(reinterpret_cast<const uint8_t*>(stored.data()), stored.size());
}

Status Damaged(const std::string& what) { return Status(ErrorCode::kCorrupt, "row: " + what); }

// Works inward from both ends of the row: the column count is its first two bytes, the null mask
// its last (10 columns take 2 bytes), and the variable column count the two bytes before the mask.
// With no variable slots in the shape, `var_count` stays 0 and VarBounds refuses every index.
Status ReadFrame(const RowShape& shape, const std::string& row, Frame* f) {
  if (row.size() < 3) return Damaged("too short");
  f->columns = static_cast<uint16_t>(Get(row, 0, 2));
  const size_t mask = (static_cast<size_t>(f->columns) + 7) / 8;
  if (mask + 2 > row.size()) return Damaged("null mask outside the row");
  f->mask_at = row.size() - mask;
  if (shape.var_slots > 0) {
    if (f->mask_at < 4) return Damaged("no variable column count");
    f->var_count = static_cast<uint16_t>(Get(row, f->mask_at - 2, 2));
    // The table has one entry more than there are variable columns, for the end of the last one.
    // With 3 columns that is 8 bytes, plus 2 for each of the two counts, so the mask must start at
    // 12 or later.
    if (2u * (f->var_count + 1) + 2 + 2 > f->mask_at)
      return Damaged("offset table outside the row");
  }
  return Status::Ok();
}

// A set bit means a value is there: column 10 is bit 2 of mask byte 1. A number past the row's own
// column count reads as absent.
bool Present(const std::string& row, const Frame& f, uint16_t number) {
  if (number >= f.columns) return false;
  return (static_cast<uint8_t>(row[f.mask_at + number / 8]) >> (number % 8)) & 1;
}

bool VarBounds(const std::string& row, const Frame& f, uint16_t k, size_t* start, size_t* end) {
  if (k >= f.var_count) return false;
  // Entries run backwards, so column k ends where entry k + 1, two bytes lower, says the next one
  // starts.
  const size_t table_end = f.mask_at - 2;  // entry 0 lies just before the count
  *start = Get(row, table_end - 2 * (k + 1), 2);
  *end = Get(row, table_end - 2 * (k + 2), 2);
  return *start <= *end && *end <= row.size();
}

}  // namespace

Result<std::string> LongValueField(const RowShape& shape, const RowColumn& column,
                                   const std::string& row) {
  Frame f;
  JET_RETURN_IF_ERROR(ReadFrame(shape, row, &f));
  size_t start = 0, end = 0;
  if (!Present(row, f, column.number) || !VarBounds(row, f, column.var_index, &start, &end)) {
    return std::string();
  }
  return row.substr(start, end - start);
}

// Must run before the row's long values are freed, as Update and Delete do, because Memo and OLE
// data is read from their pages here.
Status DecodeRowValues(const RowShape& shape, const std::string& row, PageStore* store,
                       std::vector<Value>* out) {
  Frame f;
  JET_RETURN_IF_ERROR(ReadFrame(shape, row, &f));
  out->assign(shape.columns.size(), Value::Null());
  for (size_t i = 0; i < shape.columns.size(); ++i) {
    const RowColumn& c = shape.columns[i];
    // A boolean's value is its mask bit, so it comes out false rather than null.
    if (c.type == ColumnType::kBoolean) {
      (*out)[i] = Value::Bool(Present(row, f, c.number));
      continue;
    }
    if (!Present(row, f, c.number)) continue;
    std::string bytes;
    if (c.fixed) {
      // Fixed offsets count from after the column count: offset 4 is byte 6 of the row.
      const size_t at = 2 + c.fixed_offset;
      if (at + c.length > row.size()) return Damaged("fixed column " + c.name + " outside the row");
      bytes = row.substr(at, c.length);
    } else {
      size_t start = 0, end = 0;
      // The value stays the Null assigned above.
      if (!VarBounds(row, f, c.var_index, &start, &end)) continue;
      bytes = row.substr(start, end - start);
    }
    Value& v = (*out)[i];
    if (c.type == ColumnType::kMemo || c.type == ColumnType::kOle) {
      std::string data;
      JET_RETURN_IF_ERROR(ReadLongValueBytes(store, bytes, &data));
      v = c.type == ColumnType::kMemo ? Value::Text(StoredText(data)) : Value::Bytes(data);
      continue;
    }
    size_t needed = 0;
    if (!DecodeStoredField(static_cast<uint8_t>(c.type), c.scale,
                           reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &v,
                           &needed)) {
      return Damaged("column " + c.name + " holds " + std::to_string(bytes.size()) +
                     " bytes, not " + std::to_string(needed));
    }
  }
  return Status::Ok();
}

}  // namespace jet
