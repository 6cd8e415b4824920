// ostrevan-mdb dump FILE TABLE: JSON Lines. The first line is a JSON array of the column names in
// column order; then one JSON array per row, in table order.
//
// A table whose columns are all whole numbers or Booleans (the common case of the plant's
// tables) is read a block of rows at a time and written straight into one output buffer, with
// no allocation per row or value, each value written as one 8-byte piece (decimal_text.h): the
// reading then takes about as long as the writing.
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
  // How its values are written, chosen for each block: a Boolean; a number that is 0..8191 in
  // every row of the block, straight from the table of pieces, with no null among them or with
  // some (a null reads as 0); a number of 0..65535 in every row, none of them null, from the
  // pieces of up to five digits; or any number.
  enum Form : uint8_t { kBoolean, kSmall, kSmallOrNull, kMedium, kNumber } form;
  bool boolean;
};

// The rows of a block, each a JSON array, at the end of `out`.
bool WriteRows(const std::vector<BlockColumn>& columns, size_t rows, size_t row_room, Output* out) {
  // "false,", "true," and "null," as pieces (decimal_text.h), their lengths in the top byte.
  constexpr uint64_t kFalse = 0x2C65736C6166 | uint64_t{6} << 56;
  constexpr uint64_t kTrue = 0x2C65757274 | uint64_t{5} << 56;
  constexpr uint64_t kNull = 0x2C6C6C756E | uint64_t{5} << 56;
  const BlockColumn* const first = columns.data();
  const BlockColumn* const last = first + columns.size();
  // The place of writing is kept here and given back to `out` when it writes out: stores of
  // text could otherwise be taken to change it.
  char* p = out->end();
  const char* const last_row_start = out->last_for(row_room);
  for (size_t r = 0; r < rows; ++r) {
    if (p > last_row_start) {
      out->Advance(p);
      if (!out->Flush()) return false;
      p = out->end();
    }
    *p++ = '[';
    for (const BlockColumn* c = first; c != last; ++c) {
      uint64_t word;
      uint32_t length;
      if (c->form == BlockColumn::kSmall) {
        word = SmallDecimalPiece(static_cast<uint32_t>(c->values[r]));
        length = static_cast<uint32_t>(word >> 56);
      } else if (c->form == BlockColumn::kSmallOrNull) {
        const uint64_t small = SmallDecimalPiece(static_cast<uint32_t>(c->values[r]));
        word = c->present[r] ? small : kNull;
        length = static_cast<uint32_t>(word >> 56);
      } else if (c->form == BlockColumn::kMedium) {
        word = MediumDecimalPiece(static_cast<uint32_t>(c->values[r]));
        length = static_cast<uint32_t>(word >> 56);
      } else if (c->form == BlockColumn::kBoolean) {
        word = c->values[r] != 0 ? kTrue : kFalse;
        length = static_cast<uint32_t>(word >> 56);
      } else if (!c->present[r]) [[unlikely]] {
        word = kNull;
        length = 5;
      } else {
        length = kDecimalPieces ? DecimalPiece(c->values[r], &word) : 0;
        if (length == 0) [[unlikely]] {
          p = WriteLongNumber(c->values[r], p);
          continue;
        }
      }
      std::memcpy(p, &word, 8);
      p += length;
    }
    if (first != last) --p;  // the last comma
    *p++ = ']';
    *p++ = '\n';
  }
  out->Advance(p);
  return true;
}

// Every row of a table of whole numbers and Booleans, read in blocks.
int DumpWholeNumbers(jet::Cursor& c, Output* out) {
  constexpr size_t kBlock = 512;
  const std::vector<jet::ColumnDef>& defs = c.table().columns;
  const size_t n = defs.size();
  std::vector<int64_t> values(n * kBlock);
  std::vector<uint8_t> present(n * kBlock);
  std::vector<jet::WholeNumberTarget> targets;
  std::vector<BlockColumn> columns;
  for (size_t i = 0; i < n; ++i) {
    targets.push_back(
        {static_cast<int>(i), values.data() + i * kBlock, present.data() + i * kBlock});
    const bool boolean = defs[i].type == jet::ColumnType::kBoolean;
    columns.push_back({values.data() + i * kBlock, present.data() + i * kBlock,
                       boolean ? BlockColumn::kBoolean : BlockColumn::kNumber, boolean});
  }
  // The longest a row can take: "[", then per value at most 20 characters and a comma, "]\n";
  // with room for the 8 bytes a value's piece is written as.
  const size_t row_room = 3 + n * 21 + 8;
  if (row_room > Output::kSize) return Fail("too many columns to dump");
  for (;;) {
    size_t read = 0;
    const jet::Status status = c.ReadWholeNumbers(targets, kBlock, &read);
    for (BlockColumn& column : columns) {
      if (column.boolean) continue;
      // Gathered with OR and AND, which the compiler does many values at a time: a column
      // whose values all lie in 0..8191 has no bit of a larger (or negative) number set.
      uint64_t bits = 0;
      uint8_t all_present = 1;
      for (size_t r = 0; r < read; ++r) {
        bits |= static_cast<uint64_t>(column.values[r]);
        all_present &= column.present[r];
      }
      column.form = !kDecimalPieces               ? BlockColumn::kNumber
                    : bits < 8192 && all_present  ? BlockColumn::kSmall
                    : bits < 8192                 ? BlockColumn::kSmallOrNull
                    : bits < 65536 && all_present ? BlockColumn::kMedium
                                                  : BlockColumn::kNumber;
    }
    if (!WriteRows(columns, read, row_room, out)) return Fail("cannot write the output");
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
