// ReplaceRows (a table's whole content replaced in one save) and DataVersion (a number that
// moves whenever some save may have changed the file).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet_child.h"
#include "jet_test_support.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
using T = ColumnType;

using jet_test::Shell;

bool HaveMdbtools() { return std::system("command -v mdb-export >/dev/null 2>&1") == 0; }

// A table with every structure a save touches: a unique and a plain index, a text and a memo
// (long value pages).
TableSpec PartsTable() {
  TableSpec t;
  t.name = "Parts";
  t.columns = {
      {"Ident", T::kLong}, {"Count", T::kInteger}, {"Label", T::kText, 40}, {"Notes", T::kMemo}};
  t.indexes = {{"PrimaryKey", {"Ident"}, true, true}, {"Count", {"Count"}, false, false}};
  return t;
}

struct Part {
  int ident;
  int count;
  std::string label;
  std::string notes;
  NamedValues Named() const {
    return {{"Ident", Value::Int(ident)},
            {"Count", Value::Int(count)},
            {"Label", Value::Text(label)},
            {"Notes", Value::Text(notes)}};
  }
  std::string Line() const {
    return std::to_string(ident) + "|" + std::to_string(count) + "|" + label;
  }
};

// `n` parts from `first` on; every seventh has a memo long enough for pages of its own.
std::vector<Part> Parts(int first, int n) {
  std::vector<Part> parts;
  for (int i = 0; i < n; ++i) {
    const int id = first + i;
    parts.push_back({id, (id * 37) % 500, "part " + std::to_string(id),
                     id % 7 == 0 ? std::string(3000, static_cast<char>('a' + id % 26)) : "short"});
  }
  return parts;
}

std::vector<NamedValues> Named(const std::vector<Part>& parts) {
  std::vector<NamedValues> rows;
  for (const Part& p : parts) rows.push_back(p.Named());
  return rows;
}

// Ident|Count|Label of every row, as the engine scans them.
std::vector<std::string> EngineLines(Database& db) {
  std::vector<std::string> lines;
  auto cursor = db.OpenCursor("Parts");
  EXPECT_TRUE(cursor.ok()) << cursor.status().message();
  if (!cursor.ok()) return lines;
  while (!(*cursor)->at_end()) {
    lines.push_back(std::to_string((*cursor)->Get(0)->int_value()) + "|" +
                    std::to_string((*cursor)->Get(1)->int_value()) + "|" +
                    (*cursor)->Get(2)->text());
    const Status moved = (*cursor)->MoveNext();
    EXPECT_TRUE(moved.ok()) << moved.message();
    if (!moved.ok()) break;
  }
  return lines;
}

std::vector<std::string> Lines(const std::vector<Part>& parts) {
  std::vector<std::string> lines;
  for (const Part& p : parts) lines.push_back(p.Line());
  return lines;
}

void ExpectSound(Database& db) {
  auto faults = db.Check();
  ASSERT_TRUE(faults.ok()) << faults.status().message();
  EXPECT_TRUE(faults->empty()) << faults->front();
}

class ReplaceRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = scratch_.File("parts.mdb");
    auto created = Database::Create(path_, {PartsTable()});
    ASSERT_TRUE(created.ok()) << created.status().message();
    db_ = std::move(*created);
  }
  jet_test::ScratchDir scratch_;
  std::string path_;
  std::unique_ptr<Database> db_;
};

TEST_F(ReplaceRowsTest, NewRowsInTheirOrderAsEveryReaderSeesThem) {
  // Old rows over several pages, one deleted in front of live ones, one memo updated.
  const std::vector<Part> old_parts = Parts(1, 300);
  std::vector<RowId> ids;
  for (const Part& p : old_parts) {
    auto id = db_->Insert("Parts", p.Named());
    ASSERT_TRUE(id.ok()) << id.status().message();
    ids.push_back(*id);
  }
  ASSERT_TRUE(db_->Delete("Parts", ids[10]).ok());
  ASSERT_TRUE(db_->Update("Parts", ids[20], {{"Notes", Value::Text(std::string(5000, 'z'))}}).ok());

  // The new content reuses old keys (the old rows are gone before the first insert) in an
  // order no index has, and is bigger than the old.
  std::vector<Part> parts = Parts(200, 400);
  std::reverse(parts.begin(), parts.end());
  ASSERT_TRUE(db_->ReplaceRows("Parts", Named(parts)).ok());
  EXPECT_EQ(EngineLines(*db_), Lines(parts));
  auto table = db_->GetTable("Parts");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->row_count, parts.size());
  ExpectSound(*db_);
  if (HaveMdbtools()) {
    std::vector<std::string> exported;
    std::stringstream out(Shell("mdb-export -H -Q -d '|' '" + path_ + "' Parts | cut -d'|' -f1-3"));
    for (std::string line; std::getline(out, line);) exported.push_back(line);
    EXPECT_EQ(exported, Lines(parts));
  }

  // The unique index answers for the new rows only: an old key is free, a new one taken.
  EXPECT_TRUE(db_->Insert("Parts", Part{1, 0, "one", ""}.Named()).ok());
  EXPECT_EQ(db_->Insert("Parts", Part{250, 0, "again", ""}.Named()).status().code(),
            ErrorCode::kConstraint);

  // And to nothing: the table is empty and still sound.
  ASSERT_TRUE(db_->ReplaceRows("Parts", {}).ok());
  EXPECT_TRUE(EngineLines(*db_).empty());
  ExpectSound(*db_);
}

TEST_F(ReplaceRowsTest, ARefusedRowLeavesTheFileAsItWas) {
  const std::vector<Part> old_parts = Parts(1, 50);
  ASSERT_TRUE(db_->ReplaceRows("Parts", Named(old_parts)).ok());
  const std::vector<uint8_t> before = jet_test::ReadFileBytes(path_);

  struct Case {
    const char* what;
    NamedValues bad;  // becomes row 3 of 4
    ErrorCode code;
    std::vector<std::string> named;  // the message must name these
  };
  const std::vector<Case> cases = {
      {"a key given twice",
       Part{100, 1, "dup", ""}.Named(),
       ErrorCode::kConstraint,
       {"PrimaryKey", "100", "row 3"}},
      {"no such column",
       {{"Ident", Value::Int(7)}, {"Label", Value::Text("x")}, {"Colour", Value::Int(1)}},
       ErrorCode::kNotFound,
       {"Colour", "row 3"}},
      {"a number out of range",
       {{"Ident", Value::Int(8)}, {"Label", Value::Text("x")}, {"Count", Value::Int(70000)}},
       ErrorCode::kInvalidValue,
       {"Count", "70000", "row 3"}},
      {"a text too long",
       {{"Ident", Value::Int(9)}, {"Label", Value::Text(std::string(41, 'x'))}},
       ErrorCode::kInvalidValue,
       {"Label", "row 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<NamedValues> rows = {Part{100, 1, "a", ""}.Named(),
                                           Part{101, 1, "b", std::string(4000, 'q')}.Named(), c.bad,
                                           Part{102, 1, "d", ""}.Named()};
    const Status s = db_->ReplaceRows("Parts", rows);
    EXPECT_EQ(s.code(), c.code) << s.message();
    for (const std::string& word : c.named)
      EXPECT_NE(s.message().find(word), std::string::npos) << s.message();
    EXPECT_TRUE(jet_test::ReadFileBytes(path_) == before);
    EXPECT_EQ(EngineLines(*db_), Lines(old_parts));
  }
  ExpectSound(*db_);
}

TEST_F(ReplaceRowsTest, ReadOnlyHandleAndUnknownTableAreRefused) {
  EXPECT_EQ(db_->ReplaceRows("Nothing", {}).code(), ErrorCode::kNotFound);
  auto reader = Database::Open(path_, OpenMode::kReadOnly);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ((*reader)->ReplaceRows("Parts", {}).code(), ErrorCode::kReadOnly);
}

// Rows as mdb-export (Ident|Count|Label) and mdb-reader (how many) read the table; empty when a
// reader is not installed.
std::vector<std::string> ExportedLines(const std::string& path) {
  std::vector<std::string> lines;
  std::stringstream out(Shell("mdb-export -H -Q -d '|' '" + path + "' Parts | cut -d'|' -f1-3"));
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}
bool HaveMdbReader() {
  return fs::exists(fs::path(OSTREVAN_SOURCE_DIR) / "tests/readers/node_modules/mdb-reader") &&
         std::system("node --version > /dev/null 2>&1") == 0;
}
size_t MdbReaderRows(const std::string& path) {
  const std::string script = (fs::path(OSTREVAN_SOURCE_DIR) / "tests/readers/dump.mjs").string();
  std::stringstream out(Shell("node '" + script + "' '" + path + "' Parts"));
  size_t lines = 0;
  for (std::string line; std::getline(out, line);) ++lines;
  return lines == 0 ? 0 : lines - 1;  // the first line names the columns
}

// A table's rows replaced by fewer, however the old ones go: the pages they leave empty are
// no rows to any reader (mdbtools shows a page without rows as one row of nothing), and the
// file stops growing when that is done again and again.
TEST_F(ReplaceRowsTest, PagesTheOldRowsLeaveEmptyAreNoRowsToAnyReader) {
  const std::vector<Part> many = Parts(1, 1500);
  const std::vector<Part> few = Parts(5000, 100);
  using Empty = std::function<Status(Database&)>;
  const std::pair<const char*, Empty> ways[] = {
      {"ReplaceRows", [](Database&) { return Status::Ok(); }},
      {"DeleteAll", [](Database& db) { return db.DeleteAll("Parts"); }},
      {"Delete of each row",
       [](Database& db) {
         auto cursor = db.OpenCursor("Parts");
         if (!cursor.ok()) return cursor.status();
         while (!(*cursor)->at_end()) {
           JET_RETURN_IF_ERROR(db.Delete("Parts", (*cursor)->row_id()));
           JET_RETURN_IF_ERROR((*cursor)->MoveNext());
         }
         return Status::Ok();
       }},
  };
  for (const auto& [way, empty] : ways) {
    SCOPED_TRACE(way);
    const bool replace = std::string(way) == "ReplaceRows";
#ifdef _WIN32
    constexpr int kCycles = 4;  // each save's system calls cost many times more under Wine
#else
    constexpr int kCycles = 8;
#endif
    uintmax_t size_early = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      SCOPED_TRACE("cycle " + std::to_string(cycle));
      ASSERT_TRUE(db_->ReplaceRows("Parts", Named(many)).ok());
      if (!replace) {
        ASSERT_TRUE(empty(*db_).ok());
        ASSERT_TRUE(db_->InsertMany("Parts", Named(few)).ok());
      } else {
        ASSERT_TRUE(db_->ReplaceRows("Parts", Named(few)).ok());
      }
      if (cycle == 1) size_early = fs::file_size(path_);
      if (cycle > 1 && cycle < kCycles - 1) continue;
      EXPECT_EQ(EngineLines(*db_), Lines(few));
      ExpectSound(*db_);
      if (HaveMdbtools()) {
        const std::vector<std::string> exported = ExportedLines(path_);
        EXPECT_EQ(exported.size(), few.size()) << "mdb-export's rows";
        if (exported.size() == few.size()) {
          EXPECT_EQ(exported, Lines(few));
        }
      }
      if (HaveMdbReader()) {
        EXPECT_EQ(MdbReaderRows(path_), few.size());
      }
    }
    EXPECT_LE(fs::file_size(path_), size_early);
  }
}

// Index pages and long value pages freed by the deletes are used again by the inserts.
TEST_F(ReplaceRowsTest, IndexesAndMemosRefilledAThousandTimesStayBounded) {
  uintmax_t size_early = 0;
  for (int pass = 0; pass < 1000; ++pass) {
    ASSERT_TRUE(db_->ReplaceRows("Parts", Named(Parts(pass % 50, 40 + pass % 30))).ok())
        << "pass " << pass;
    // Every content this loop writes has been written once by pass 149.
    if (pass == 149) size_early = fs::file_size(path_);
  }
  EXPECT_LE(fs::file_size(path_), size_early);
  EXPECT_EQ(EngineLines(*db_), Lines(Parts(999 % 50, 40 + 999 % 30)));
  ExpectSound(*db_);
}

// A run table emptied and refilled again and again, in an Access-written file: the space of
// the old rows (data, index and long value pages) is used again, so the file stops growing.
TEST(ReplaceRowsFixture, RefilledAThousandTimesTheFileStaysBounded) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir scratch;
  const std::string path = scratch.File("plant.mdb");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  auto opened = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  Database& db = **opened;

  auto runTable = [](int pass) {
    std::vector<NamedValues> rows;
    for (int i = 0; i < 60 + pass % 40; ++i) {
      rows.push_back({{"PROCESS_PLAN_ID", Value::Int(100 + i)},
                      {"OPERATION_NO", Value::Int(i)},
                      {"MACHINE_ID", Value::Int(pass % 1000)},
                      {"MACHINE_TIME", Value::Int(5)},
                      {"CELL_ID", Value::Int(3)},
                      {"PART_ID", Value::Int(i % 10)}});
    }
    return rows;
  };
  uintmax_t size_early = 0;
  for (int pass = 0; pass < 1000; ++pass) {
    ASSERT_TRUE(
        db.ReplaceRows("FINAL", pass % 2 ? runTable(pass) : std::vector<NamedValues>{}).ok())
        << "pass " << pass;
    ASSERT_TRUE(db.ReplaceRows("FINAL", runTable(pass)).ok()) << "pass " << pass;
    if (pass == 9) size_early = fs::file_size(path);
  }
  EXPECT_LE(fs::file_size(path), size_early);
  ExpectSound(db);
  if (HaveMdbtools()) {
    const std::string exported = Shell("mdb-export -H -Q -d '|' '" + path + "' FINAL");
    std::string expected;
    for (const NamedValues& row : runTable(999)) {
      for (size_t c = 0; c < row.size(); ++c)
        expected += (c ? "|" : "") + std::to_string(row[c].second.int_value());
      expected += "\n";
    }
    EXPECT_EQ(exported, expected);
  }
}

// An index Access built, emptied and refilled with many more rows than it held, in one save.
TEST(ReplaceRowsFixture, AccessIndexedTableRefilledInOneSaveReadsBackInOrder) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir scratch;
  const std::string path = scratch.File("plant.mdb");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  auto opened = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  Database& db = **opened;
  std::vector<NamedValues> rows;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    // PART_ID runs against table order, so the index's order differs from the table's.
    const int part = 3000 - i;
    rows.push_back({{"PROCESS_PLAN_ID", Value::Int(i)},
                    {"OPERATION_NO", Value::Int(i % 10)},
                    {"MACHINE_ID", Value::Int(i % 11)},
                    {"MACHINE_TIME", Value::Int(7)},
                    {"PART_ID", Value::Int(part)}});
    expected += std::to_string(i) + "|" + std::to_string(i % 10) + "|" + std::to_string(i % 11) +
                "|7|" + std::to_string(part) + "\n";
  }
  ASSERT_TRUE(db.ReplaceRows("PROCESS_PLAN_STEP", rows).ok());
  ExpectSound(db);
  auto table = db.GetTable("PROCESS_PLAN_STEP");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->row_count, rows.size());
  if (HaveMdbtools()) {
    EXPECT_EQ(Shell("mdb-export -H -Q -d '|' '" + path + "' PROCESS_PLAN_STEP"), expected);
  }
}

TEST_F(ReplaceRowsTest, DataVersionMovesWithEverySaveOfAnyHandle) {
  if (jet_test::ChildRole() == "writer") {  // the save by another process, at the end
    auto writer = Database::Open(jet_test::ChildArguments().at(0), OpenMode::kReadWrite);
    std::_Exit(
        writer.ok() && (*writer)->Insert("Parts", Part{50, 1, "child", ""}.Named()).ok() ? 0 : 1);
  }
  auto other = Database::Open(path_, OpenMode::kReadWrite);
  auto reader = Database::Open(path_, OpenMode::kReadOnly);
  ASSERT_TRUE(other.ok() && reader.ok());
  auto version = [](Database& db) {
    auto v = db.DataVersion();
    EXPECT_TRUE(v.ok()) << v.status().message();
    return v.ok() ? *v : 0;
  };
  uint64_t mine = version(*db_);
  uint64_t read = version(**reader);
  EXPECT_EQ(version(*db_), mine) << "no save, yet the version moved";
  EXPECT_EQ(version(**reader), read);

  // Own save, then another handle's, then a refused save (nothing written).
  ASSERT_TRUE(db_->Insert("Parts", Part{1, 1, "a", ""}.Named()).ok());
  EXPECT_NE(version(*db_), mine);
  mine = version(*db_);
  EXPECT_NE(version(**reader), read);
  read = version(**reader);

  ASSERT_TRUE((*other)->ReplaceRows("Parts", Named(Parts(5, 3))).ok());
  EXPECT_NE(version(*db_), mine);
  EXPECT_NE(version(**reader), read);
  mine = version(*db_);

  EXPECT_FALSE(db_->Insert("Parts", Part{5, 1, "dup", ""}.Named()).ok());
  EXPECT_EQ(version(*db_), mine) << "a refused save changed nothing";

  // A save by another process.
  jet_test::Child child("writer", {path_});
  ASSERT_EQ(child.Wait(), 0);
  EXPECT_NE(version(*db_), mine);
}

}  // namespace
}  // namespace jet
