// ostrevan-mdb dump FILE TABLE: JSON Lines. The first line is a JSON array of the column names in
// column order; then one JSON array per row, in table order.
#include <cstdio>
#include <string>

#include "command.h"
#include "jet/database.h"
#include "json_value.h"

namespace mdbtool {
namespace {

// Output is gathered and written in blocks of about this size.
constexpr size_t kFlushSize = 64 * 1024;

bool Flush(std::string* out) {
  const bool ok = std::fwrite(out->data(), 1, out->size(), stdout) == out->size();
  out->clear();
  return ok;
}

int RunDump(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError("dump");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadOnly);
  if (!db.ok()) return Fail(db.status().message());
  auto cursor = (*db)->OpenCursor(args[1]);
  if (!cursor.ok()) return Fail(cursor.status().message());
  jet::Cursor& c = **cursor;
  const size_t columns = c.table().columns.size();

  std::string out;
  out.reserve(kFlushSize * 2);
  out.push_back('[');
  for (size_t i = 0; i < columns; ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(c.table().columns[i].name, &out);
  }
  out.append("]\n");

  // Whole-number and Boolean columns go through the cursor's allocation-free path.
  std::vector<jet::ColumnType> types;
  for (const jet::ColumnDef& col : c.table().columns) types.push_back(col.type);
  auto whole_number = [](jet::ColumnType t) {
    return t == jet::ColumnType::kByte || t == jet::ColumnType::kInteger ||
           t == jet::ColumnType::kLong;
  };

  for (; !c.at_end();) {
    out.push_back('[');
    for (size_t i = 0; i < columns; ++i) {
      if (i > 0) out.push_back(',');
      if (whole_number(types[i]) && c.table().columns[i].fixed) {
        int64_t v = 0;
        if (c.GetInt(static_cast<int>(i), &v)) {
          AppendInteger(v, &out);
        } else {
          out.append("null");
        }
        continue;
      }
      if (types[i] == jet::ColumnType::kBoolean) {
        int64_t v = 0;
        c.GetInt(static_cast<int>(i), &v);
        out.append(v != 0 ? "true" : "false");
        continue;
      }
      auto value = c.Get(static_cast<int>(i));
      if (!value.ok()) {
        Flush(&out);
        return Fail(value.status().message());
      }
      AppendJson(*value, &out);
    }
    out.append("]\n");
    if (out.size() >= kFlushSize && !Flush(&out)) return Fail("cannot write the output");
    jet::Status moved = c.MoveNext();
    if (!moved.ok()) {
      Flush(&out);
      return Fail(moved.message());
    }
  }
  if (!Flush(&out) || std::fflush(stdout) != 0) return Fail("cannot write the output");
  return 0;
}

const CommandRegistration kDump("dump", "FILE TABLE", "write a table's rows as JSON Lines",
                                RunDump);

}  // namespace
}  // namespace mdbtool
