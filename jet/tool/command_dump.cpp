// ostrevan-mdb dump FILE TABLE: JSON Lines. The first line is a JSON array of the column names in
// column order; then one JSON array per row, in table order.
//
// A table whose columns are all whole numbers or Booleans (the common case of the plant's
// tables) is read a block of rows at a time and written straight into one output buffer, with
// no allocation per row or value. Each value's text is one 8-byte piece (decimal_text.h),
// worked out a column at a time (one loop per way of writing the column's values in that
// block), and the rows are then put together from the pieces by stores and additions alone.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "decimal_text.h"
#include "jet/database.h"
#include "json_value.h"

namespace mdbtool {
namespace {

// The output, gathered and written to standard output in blocks of kSize bytes.
class Output {
 public:
  // As much as a pipe holds at once; the buffer is not cleared first, so the memory it takes is
  // only what the output touches.
  static constexpr size_t kSize = 64 * 1024;

  // Where the next byte goes.
  char* end() { return buffer_.get() + used_; }
  // The last place at which `n` more bytes still fit.
  const char* last_for(size_t n) const { return buffer_.get() + (kSize - n); }
  void Advance(char* to) { used_ = static_cast<size_t>(to - buffer_.get()); }
  bool Append(std::string_view text) {
    while (!text.empty()) {
      if (used_ == kSize && !Flush()) return false;
      const size_t n = std::min(text.size(), kSize - used_);
      std::memcpy(end(), text.data(), n);
      used_ += n;
      text.remove_prefix(n);
    }
    return true;
  }
  bool Flush() {
    const bool ok = std::fwrite(buffer_.get(), 1, used_, stdout) == used_;
    used_ = 0;
    return ok;
  }

 private:
  std::unique_ptr<char[]> buffer_{new char[kSize]};
  size_t used_ = 0;
};

bool IsWholeNumber(const jet::ColumnDef& c) {
  return c.fixed && (c.type == jet::ColumnType::kByte || c.type == jet::ColumnType::kInteger ||
                     c.type == jet::ColumnType::kLong);
}

// A whole number too long for a piece, and its comma, at `p`; returns the end. Kept out of the
// row loop, which then has room for what it needs in registers.
[[gnu::noinline]] char* WriteLongNumber(int64_t v, char* p) {
  p = std::to_chars(p, p + 20, v).ptr;
  *p++ = ',';
  return p;
}

// One column of a block of rows, as ReadWholeNumbers gives it.
struct BlockColumn {
  const int64_t* values;
  const uint8_t* present;
  bool boolean;
};

// How a column's values are written, chosen for each block: a Boolean; a number that is
// 0..8191 in every row of the block, straight from the table of pieces, with no null among
// them or with some (a null reads as 0); a number of 0..65535 in every row, none of them null,
// from the pieces of up to five digits; or any number.
enum class Form : uint8_t { kBoolean, kSmall, kSmallOrNull, kMedium, kNumber };

// "false,", "true," and "null," as pieces (decimal_text.h), their lengths in the top byte.
constexpr uint64_t kFalse = 0x2C65736C6166 | uint64_t{6} << 56;
constexpr uint64_t kTrue = 0x2C65757274 | uint64_t{5} << 56;
constexpr uint64_t kNull = 0x2C6C6C756E | uint64_t{5} << 56;

// The pieces of one column of a block, written `stride` apart (the row's place among the
// columns): one loop per form, with no choice per value. A number too long for a piece gets the
// piece 0 (length 0); returns whether the column has one.
template <Form kForm>
bool ColumnPieces(const BlockColumn& c, size_t rows, uint64_t* pieces, size_t stride) {
  uint64_t none = 1;
#pragma GCC unroll 4
  for (size_t r = 0; r < rows; ++r, pieces += stride) {
    const int64_t v = c.values[r];
    uint64_t word = 0;
    if constexpr (kForm == Form::kBoolean) {
      word = v != 0 ? kTrue : kFalse;
    } else if constexpr (kForm == Form::kSmall) {
      word = SmallDecimalPiece(static_cast<uint32_t>(v));
    } else if constexpr (kForm == Form::kSmallOrNull) {
      const uint64_t small = SmallDecimalPiece(static_cast<uint32_t>(v));
      word = c.present[r] ? small : kNull;
    } else if constexpr (kForm == Form::kMedium) {
      word = MediumDecimalPiece(static_cast<uint32_t>(v));
    } else {
      if (!c.present[r]) {
        word = kNull;
      } else {
        const uint32_t length = kDecimalPieces ? DecimalPiece(v, &word) : 0;
        word = (word & ~(uint64_t{0xFF} << 56)) | uint64_t{length} << 56;
        word = length == 0 ? 0 : word;
        none &= length != 0;
      }
    }
    *pieces = word;
  }
  return none == 0;
}

// The rows of a block, each a JSON array, at the end of `out`, from the pieces of its values
// (`n` to a row, row after row; `columns` for the values too long for a piece, when `longs`).
// A row is put together by stores and additions alone; `kColumns` (when not 0) is `n` known
// when the program is compiled, so that the loop over a row's values is unrolled.
template <size_t kColumns, bool kLongs>
bool WriteRows(const uint64_t* pieces, size_t n, const std::vector<BlockColumn>& columns,
               size_t rows, size_t row_room, Output* out) {
  if constexpr (kColumns != 0) n = kColumns;
  // The place of writing is kept here and given back to `out` when it writes out: stores of
  // text could otherwise be taken to change it.
  char* p = out->end();
  const char* const last_row_start = out->last_for(row_room);
  for (size_t r = 0; r < rows; ++r, pieces += n) {
    if (p > last_row_start) {
      out->Advance(p);
      if (!out->Flush()) return false;
      p = out->end();
    }
    *p++ = '[';
    for (size_t c = 0; c < n; ++c) {
      const uint64_t word = pieces[c];
      const uint32_t length = static_cast<uint32_t>(word >> 56);
      if (kLongs && length == 0) [[unlikely]] {
        p = WriteLongNumber(columns[c].values[r], p);
        continue;
      }
      std::memcpy(p, &word, 8);
      p += length;
    }
    if (n != 0) --p;  // the last comma
    *p++ = ']';
    *p++ = '\n';
  }
  out->Advance(p);
  return true;
}

// WriteRows for the rows of `columns`, unrolled for rows of up to eight values.
template <bool kLongs>
bool WriteRowsOf(const uint64_t* pieces, const std::vector<BlockColumn>& columns, size_t rows,
                 size_t row_room, Output* out) {
  const size_t n = columns.size();
  switch (n) {
    case 1: return WriteRows<1, kLongs>(pieces, n, columns, rows, row_room, out);
    case 2: return WriteRows<2, kLongs>(pieces, n, columns, rows, row_room, out);
    case 3: return WriteRows<3, kLongs>(pieces, n, columns, rows, row_room, out);
    case 4: return WriteRows<4, kLongs>(pieces, n, columns, rows, row_room, out);
    case 5: return WriteRows<5, kLongs>(pieces, n, columns, rows, row_room, out);
    case 6: return WriteRows<6, kLongs>(pieces, n, columns, rows, row_room, out);
    case 7: return WriteRows<7, kLongs>(pieces, n, columns, rows, row_room, out);
    case 8: return WriteRows<8, kLongs>(pieces, n, columns, rows, row_room, out);
    default: return WriteRows<0, kLongs>(pieces, n, columns, rows, row_room, out);
  }
}

// The pieces of a block's values (ColumnPieces), row after row, at `pieces`; whether one of
// them is too long for a piece.
bool BlockPieces(const std::vector<BlockColumn>& columns, size_t rows, uint64_t* pieces) {
  const size_t n = columns.size();
  bool longs = false;
  for (size_t i = 0; i < n; ++i) {
    const BlockColumn& column = columns[i];
    uint64_t* const at = pieces + i;
    if (column.boolean) {
      ColumnPieces<Form::kBoolean>(column, rows, at, n);
      continue;
    }
    // Gathered with OR and AND, which the compiler does many values at a time: a column whose
    // values all lie in 0..8191 has no bit of a larger (or negative) number set.
    uint64_t bits = 0;
    uint8_t all_present = 1;
    for (size_t r = 0; r < rows; ++r) {
      bits |= static_cast<uint64_t>(column.values[r]);
      all_present &= column.present[r];
    }
    if (kDecimalPieces && bits < 8192 && all_present) {
      ColumnPieces<Form::kSmall>(column, rows, at, n);
    } else if (kDecimalPieces && bits < 8192) {
      ColumnPieces<Form::kSmallOrNull>(column, rows, at, n);
    } else if (kDecimalPieces && bits < 65536 && all_present) {
      ColumnPieces<Form::kMedium>(column, rows, at, n);
    } else {
      longs |= ColumnPieces<Form::kNumber>(column, rows, at, n);
    }
  }
  return longs;
}

// Every row of a table of whole numbers and Booleans, read kRead rows at a time (one read of
// the table, which looks for others' saves once for the pages it has in memory) and written
// in blocks of kBlock rows, each with its own ways of writing its columns; a block's pieces
// (5 KB for five columns) stay in the processor's first cache from their loop to the rows'.
int DumpWholeNumbers(jet::Cursor& c, Output* out) {
  constexpr size_t kRead = 2048;
  constexpr size_t kBlock = 128;
  const std::vector<jet::ColumnDef>& defs = c.table().columns;
  const size_t n = defs.size();
  std::vector<int64_t> values(n * kRead);
  std::vector<uint8_t> present(n * kRead);
  std::vector<jet::WholeNumberTarget> targets;
  std::vector<BlockColumn> columns;
  for (size_t i = 0; i < n; ++i) {
    targets.push_back(
        {static_cast<int>(i), values.data() + i * kRead, present.data() + i * kRead});
    columns.push_back({values.data() + i * kRead, present.data() + i * kRead,
                       defs[i].type == jet::ColumnType::kBoolean});
  }
  std::vector<BlockColumn> block = columns;
  std::vector<uint64_t> pieces(n * kBlock);
  // The longest a row can take: "[", then per value at most 20 characters and a comma, "]\n";
  // with room for the 8 bytes a value's piece is written as.
  const size_t row_room = 3 + n * 21 + 8;
  if (row_room > Output::kSize) return Fail("too many columns to dump");
  for (;;) {
    size_t read = 0;
    const jet::Status status = c.ReadWholeNumbers(targets, kRead, &read);
    for (size_t first = 0; first < read; first += kBlock) {
      const size_t rows = std::min(kBlock, read - first);
      for (size_t i = 0; i < n; ++i) {
        block[i].values = columns[i].values + first;
        block[i].present = columns[i].present + first;
      }
      const bool written =
          BlockPieces(block, rows, pieces.data())
              ? WriteRowsOf<true>(pieces.data(), block, rows, row_room, out)
              : WriteRowsOf<false>(pieces.data(), block, rows, row_room, out);
      if (!written) return Fail("cannot write the output");
    }
    if (!status.ok()) return out->Flush(), Fail(status.message());
    if (read == 0) return 0;
  }
}

// Every row of any table, a value at a time.
int DumpValues(jet::Cursor& c, Output* out) {
  const size_t columns = c.table().columns.size();
  std::string row;
  for (; !c.at_end();) {
    row.clear();
    row.push_back('[');
    for (size_t i = 0; i < columns; ++i) {
      if (i > 0) row.push_back(',');
      auto value = c.Get(static_cast<int>(i));
      if (!value.ok()) return out->Flush(), Fail(value.status().message());
      AppendJson(*value, &row);
    }
    row.append("]\n");
    if (!out->Append(row)) return Fail("cannot write the output");
    jet::Status moved = c.MoveNext();
    if (!moved.ok()) return out->Flush(), Fail(moved.message());
  }
  return 0;
}

int RunDump(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError("dump");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadOnly);
  if (!db.ok()) return Fail(db.status().message());
  auto cursor = (*db)->OpenCursor(args[1]);
  if (!cursor.ok()) return Fail(cursor.status().message());
  jet::Cursor& c = **cursor;

  // The output is gathered in blocks here: standard output need not gather it again (which
  // would also split each block into two writes).
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Output out;
  std::string names = "[";
  bool whole_numbers = true;
  for (const jet::ColumnDef& column : c.table().columns) {
    if (names.size() > 1) names.push_back(',');
    AppendJsonString(column.name, &names);
    whole_numbers =
        whole_numbers && (IsWholeNumber(column) || column.type == jet::ColumnType::kBoolean);
  }
  names.append("]\n");
  if (!out.Append(names)) return Fail("cannot write the output");
  const int result = whole_numbers ? DumpWholeNumbers(c, &out) : DumpValues(c, &out);
  if (result != 0) return result;
  if (!out.Flush() || std::fflush(stdout) != 0) return Fail("cannot write the output");
  return 0;
}

const CommandRegistration kDump("dump", "FILE TABLE", "write a table's rows as JSON Lines",
                                RunDump);

}  // namespace
}  // namespace mdbtool
