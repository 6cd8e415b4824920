// ostrevan-mdb insert, update and delete: each command's writes are one atomic save.
//   insert FILE TABLE             JSON Lines objects on standard input, inserted in order, all
//                                 or none; says how many rows went into which table
//   update FILE TABLE N OBJECT    sets the object's columns of the N-th row in table order
//   delete FILE TABLE N           deletes the N-th row in table order (rows counted from 1)
// Exit codes: 0 the write is made, 1 it is not, 2 a usage error, 3 (kUncertainExit) the disk
// failed so that it cannot be told whether the write is in the file.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "command.h"
#include "jet/database.h"
#include "json_input.h"
#include "progress_line.h"
#include "row_reader.h"

namespace mdbtool {
namespace {

bool ParseRowNumber(const std::string& text, int64_t* n) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), *n);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && *n >= 1;
}

// Trouble the disk gave after a save was made: the save stands, so it is no failure.
void PrintWarnings(jet::Database& db) {
  for (const std::string& w : db.TakeWarnings()) {
    std::fprintf(stderr, "ostrevan-mdb: warning: %s\n", w.c_str());
  }
}

// The failure of a write: exit code kUncertainExit, and the message as it is, when the disk may
// hold the save; else `refused` with the usual code.
int FailWrite(const jet::Status& s, const std::string& refused) {
  if (s.code() != jet::ErrorCode::kUncertain) return Fail(refused);
  std::fprintf(stderr, "ostrevan-mdb: %s\n", s.message().c_str());
  return kUncertainExit;
}

// The RowId of the n-th row (from 1) in table order; false with a message when there is none.
bool FindRow(jet::Database& db, const std::string& table, int64_t n, jet::RowId* out,
             std::string* error) {
  auto cursor = db.OpenCursor(table);
  if (!cursor.ok()) {
    *error = cursor.status().message();
    return false;
  }
  jet::Cursor& c = **cursor;
  for (int64_t i = 1; !c.at_end(); ++i) {
    if (i == n) {
      *out = c.row_id();
      return true;
    }
    jet::Status s = c.MoveNext();
    if (!s.ok()) {
      *error = s.message();
      return false;
    }
  }
  *error = "table " + table + " has fewer than " + std::to_string(n) + " rows";
  return false;
}

// Standard input is read and checked to its end before anything is written; then every row
// goes in as one save, so that a refused line, a full disk or a kill leaves none of them.
int RunInsert(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError("insert");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadWrite);
  if (!db.ok()) return Fail(db.status().message());
  auto table = (*db)->GetTable(args[1]);
  if (!table.ok()) return Fail(table.status().message());
  std::string input_error;
  long line_number = 0;
  bool input_read = false;
  ProgressLine progress("rows read and checked");
  // The lines are read and checked on a thread of their own while the rows before them go in.
  RowReader input(stdin, *table);
  auto next = [&](jet::NamedValues* row) -> jet::Result<bool> {
    switch (input.Next(row, &line_number)) {
      case RowReader::Got::kRow:
        progress.Count();
        return true;
      case RowReader::Got::kRefused:
        input_error = input.error();
        return jet::Status(jet::ErrorCode::kInvalidValue, input_error);
      case RowReader::Got::kFailed:
        input_error = "cannot read standard input";
        return jet::Status(jet::ErrorCode::kIo, input_error);
      case RowReader::Got::kEnd:
        break;
    }
    input_read = true;
    progress.Next("writing");
    return false;
  };
  auto inserted = (*db)->InsertFrom(args[1], next);
  progress.End();
  PrintWarnings(**db);
  if (!inserted.ok()) {
    const std::string why = input_error.empty() ? inserted.status().message() : input_error;
    if (inserted.status().code() == jet::ErrorCode::kUncertain) {
      return FailWrite(inserted.status(), why);  // not "no row was inserted": they may be in it
    }
    return Fail((input_read ? "" : "line " + std::to_string(line_number) + ": ") + why +
                "; no row was inserted");
  }
  std::printf("%llu row%s inserted into %s\n", static_cast<unsigned long long>(*inserted),
              *inserted == 1 ? "" : "s", args[1].c_str());
  return 0;
}

int RunUpdate(const std::vector<std::string>& args) {
  if (args.size() != 4) return UsageError("update");
  int64_t n = 0;
  if (!ParseRowNumber(args[2], &n))
    return Fail("row number '" + args[2] + "' is not a whole number from 1");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadWrite);
  if (!db.ok()) return Fail(db.status().message());
  auto table = (*db)->GetTable(args[1]);
  if (!table.ok()) return Fail(table.status().message());
  jet::NamedValues values;
  std::string error;
  if (!ParseRow(args[3], *table, &values, &error)) return Fail(error);
  jet::RowId id;
  if (!FindRow(**db, args[1], n, &id, &error)) return Fail(error);
  jet::Status s = (*db)->Update(args[1], id, values);
  PrintWarnings(**db);
  return s.ok() ? 0 : FailWrite(s, s.message());
}

int RunDelete(const std::vector<std::string>& args) {
  if (args.size() != 3) return UsageError("delete");
  int64_t n = 0;
  if (!ParseRowNumber(args[2], &n))
    return Fail("row number '" + args[2] + "' is not a whole number from 1");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadWrite);
  if (!db.ok()) return Fail(db.status().message());
  jet::RowId id;
  std::string error;
  if (!FindRow(**db, args[1], n, &id, &error)) return Fail(error);
  jet::Status s = (*db)->Delete(args[1], id);
  PrintWarnings(**db);
  return s.ok() ? 0 : FailWrite(s, s.message());
}

const CommandRegistration kInsert("insert", "FILE TABLE",
                                  "insert JSON Lines rows from standard input", RunInsert);
const CommandRegistration kUpdate("update", "FILE TABLE N JSON-OBJECT",
                                  "set columns of the N-th row (from 1)", RunUpdate);
const CommandRegistration kDelete("delete", "FILE TABLE N", "delete the N-th row (from 1)",
                                  RunDelete);

}  // namespace
}  // namespace mdbtool
