// ostrevan-mdb dump FILE TABLE: JSON Lines. The first line is a JSON array of the column names in
// column order; then one JSON array per row, in table order.
//
// A table whose columns are all whole numbers or Booleans (the common case of the plant's
// tables) is read a block of rows at a time and written straight into one output buffer, with
// no allocation per row or value: the reading then takes about as long as the writing.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "jet/database.h"
#include "json_value.h"

namespace mdbtool {
namespace {

// The output, gathered and written to standard output in blocks of kSize bytes.
class Output {
 public:
  static constexpr size_t kSize = 256 * 1024;

  // Room for `n` more bytes at end(), writing out what is gathered when needed (n <= kSize).
  bool Reserve(size_t n) { return used_ + n <= kSize || Flush(); }
  char* end() { return buffer_.data() + used_; }
  void Advance(char* to) { used_ = static_cast<size_t>(to - buffer_.data()); }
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
    const bool ok = std::fwrite(buffer_.data(), 1, used_, stdout) == used_;
    used_ = 0;
    return ok;
  }

 private:
  std::vector<char> buffer_ = std::vector<char>(kSize);
  size_t used_ = 0;
};

bool IsWholeNumber(const jet::ColumnDef& c) {
  return c.fixed && (c.type == jet::ColumnType::kByte || c.type == jet::ColumnType::kInteger ||
                     c.type == jet::ColumnType::kLong);
}

// Writes `v` at `p` (room for 20 characters); returns the end. Numbers below 100, the most
// common in the plant's tables, without a division loop.
inline char* AppendNumber(int64_t v, char* p) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  if (static_cast<uint64_t>(v) < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  if (static_cast<uint64_t>(v) < 100) {
    std::memcpy(p, kPairs + 2 * v, 2);
    return p + 2;
  }
  return std::to_chars(p, p + 20, v).ptr;
}

// Every row of a table of whole numbers and Booleans, read in blocks.
int DumpWholeNumbers(jet::Cursor& c, Output* out) {
  constexpr size_t kBlock = 512;
  const std::vector<jet::ColumnDef>& columns = c.table().columns;
  const size_t n = columns.size();
  std::vector<int64_t> values(n * kBlock);
  std::vector<uint8_t> present(n * kBlock);
  std::vector<jet::WholeNumberTarget> targets;
  std::vector<uint8_t> boolean;
  for (size_t i = 0; i < n; ++i) {
    targets.push_back(
        {static_cast<int>(i), values.data() + i * kBlock, present.data() + i * kBlock});
    boolean.push_back(columns[i].type == jet::ColumnType::kBoolean);
  }
  // The longest a row can take: "[", then per value a comma and 20 characters, "]\n".
  const size_t row_room = 3 + n * 21;
  if (row_room > Output::kSize) return Fail("too many columns to dump");
  for (;;) {
    size_t read = 0;
    const jet::Status status = c.ReadWholeNumbers(targets, kBlock, &read);
    for (size_t r = 0; r < read; ++r) {
      if (!out->Reserve(row_room)) return Fail("cannot write the output");
      char* p = out->end();
      *p++ = '[';
      for (size_t i = 0; i < n; ++i) {
        if (i > 0) *p++ = ',';
        const size_t at = i * kBlock + r;
        if (boolean[i]) {
          const bool set = values[at] != 0;
          std::memcpy(p, set ? "true" : "false", set ? 4 : 5);
          p += set ? 4 : 5;
        } else if (present[at]) {
          p = AppendNumber(values[at], p);
        } else {
          std::memcpy(p, "null", 4);
          p += 4;
        }
      }
      *p++ = ']';
      *p++ = '\n';
      out->Advance(p);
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
