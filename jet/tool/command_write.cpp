// ostrevan-mdb insert, update and delete: each row written is one atomic save.
//   insert FILE TABLE             JSON Lines objects on standard input, inserted in order;
//                                 prints the number inserted
//   update FILE TABLE N OBJECT    sets the object's columns of the N-th row in table order
//   delete FILE TABLE N           deletes the N-th row in table order (rows counted from 1)
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

#include "command.h"
#include "jet/database.h"
#include "json_input.h"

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

int RunInsert(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError("insert");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadWrite);
  if (!db.ok()) return Fail(db.status().message());
  auto table = (*db)->GetTable(args[1]);
  if (!table.ok()) return Fail(table.status().message());
  std::string line;
  long inserted = 0, line_number = 0;
  int result = 0;
  while (std::getline(std::cin, line)) {
    ++line_number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    jet::NamedValues values;
    std::string error;
    if (!ParseRow(line, *table, &values, &error)) {
      result = Fail("line " + std::to_string(line_number) + ": " + error);
      break;
    }
    // A line may be as long as the value it carries: it is let go before the row is written.
    std::string().swap(line);
    auto id = (*db)->Insert(args[1], values);
    PrintWarnings(**db);
    if (!id.ok()) {
      result = Fail("line " + std::to_string(line_number) + ": " + id.status().message());
      break;
    }
    ++inserted;
  }
  std::printf("%ld\n", inserted);
  return result;
}

int RunUpdate(const std::vector<std::string>& args) {
  if (args.size() != 4) return UsageError("update");
  int64_t n = 0;
  if (!ParseRowNumber(args[2], &n)) return Fail("row number '" + args[2] + "' is not a whole number from 1");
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
  return s.ok() ? 0 : Fail(s.message());
}

int RunDelete(const std::vector<std::string>& args) {
  if (args.size() != 3) return UsageError("delete");
  int64_t n = 0;
  if (!ParseRowNumber(args[2], &n)) return Fail("row number '" + args[2] + "' is not a whole number from 1");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadWrite);
  if (!db.ok()) return Fail(db.status().message());
  jet::RowId id;
  std::string error;
  if (!FindRow(**db, args[1], n, &id, &error)) return Fail(error);
  jet::Status s = (*db)->Delete(args[1], id);
  PrintWarnings(**db);
  return s.ok() ? 0 : Fail(s.message());
}

const CommandRegistration kInsert("insert", "FILE TABLE",
                                  "insert JSON Lines rows from standard input", RunInsert);
const CommandRegistration kUpdate("update", "FILE TABLE N JSON-OBJECT",
                                  "set columns of the N-th row (from 1)", RunUpdate);
const CommandRegistration kDelete("delete", "FILE TABLE N", "delete the N-th row (from 1)",
                                  RunDelete);

}  // namespace
}  // namespace mdbtool
