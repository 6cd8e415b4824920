// ostrevan-initdb: creates the demo database, refuses to overwrite one, leaves one alone on
// request and replaces one only when told to.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "jet/database.h"
#include "jet/jet_test_support.h"
#include "tools/demo_plant.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
  int exit_code;
  std::string output;
};

// A command of the build machine's shell (the independent readers).
Ran Shell(const std::string& command) {
  Ran ran{-1, {}};
  int status = -1;
  ran.output = jet_test::Shell(command + " 2>&1", &status);
  ran.exit_code = jet_test::ExitCode(status);
  return ran;
}

// ostrevan-initdb with its arguments, through no shell.
Ran InitDb(const std::vector<std::string>& arguments) {
  Ran ran{-1, {}};
  ran.output = jet_test::RunProgram(jet_test::BuiltProgram("tools/ostrevan-initdb"), arguments,
                                    &ran.exit_code);
  return ran;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class InitDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("initdb_" + std::to_string(jet::platform::ProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// The text mdb-export writes for a value (no quotes), and for a demo row in column order.
std::string ExportText(const jet::Value& v) {
  std::ostringstream out;
  if (v.kind() == jet::Value::Kind::kInt) out << v.int_value();
  if (v.kind() == jet::Value::Kind::kDouble) out << v.double_value();
  if (v.kind() == jet::Value::Kind::kText) out << v.text();
  return out.str();
}

TEST_F(InitDbTest, TheDemoPlantReadsBackTheSameInEveryReader) {
  const fs::path db = dir_ / "Ostrevan.mdb";
  Ran made = InitDb({db.string()});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  const bool mdbtools = std::system("command -v mdb-export >/dev/null 2>&1") == 0;
  auto opened = jet::Database::Open(db.string(), jet::OpenMode::kReadOnly);
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  auto faults = (*opened)->Check();
  ASSERT_TRUE(faults.ok()) << faults.status().message();
  EXPECT_TRUE(faults->empty()) << faults->front();

  std::map<std::string, std::vector<const demo::DemoRow*>> by_table;
  const std::vector<demo::DemoRow> rows = demo::DemoPlantRows();
  for (const demo::DemoRow& r : rows) by_table[r.table].push_back(&r);
  for (const auto& [table, demo_rows] : by_table) {
    auto def = (*opened)->GetTable(table);
    ASSERT_TRUE(def.ok()) << def.status().message();
    std::string expected;
    for (const demo::DemoRow* r : demo_rows) {
      std::vector<std::string> fields(def->columns.size());
      for (const auto& [name, value] : r->values)
        fields[def->ColumnIndex(name)] = ExportText(value);
      for (size_t i = 0; i < fields.size(); ++i) expected += (i ? "|" : "") + fields[i];
      expected += "\n";
    }
    std::string engine;
    auto cursor = (*opened)->OpenCursor(table);
    ASSERT_TRUE(cursor.ok());
    while (!(*cursor)->at_end()) {
      for (size_t i = 0; i < def->columns.size(); ++i) {
        if (i > 0) engine += "|";
        engine += ExportText(*(*cursor)->Get(static_cast<int>(i)));
      }
      engine += "\n";
      ASSERT_TRUE((*cursor)->MoveNext().ok());
    }
    EXPECT_EQ(engine, expected) << table;
    if (mdbtools) {
      EXPECT_EQ(Shell("mdb-export -H -Q -d '|' '" + db.string() + "' " + table).output, expected)
          << table;
    }
  }
  opened.value().reset();
  // ostrevan-mdb, mdb-reader and mdb-export, table by table and row by row (code 77: a reader
  // is not installed).
#ifndef _WIN32  // the readers are Linux programs; a Windows build's files are compared elsewhere
  Ran compared = Shell(std::string("python3 '") + OSTREVAN_SOURCE_DIR +
                       "/tests/readers/compare_readers.py' --tool '" + OSTREVAN_BINARY_DIR +
                       "/jet/ostrevan-mdb' '" + db.string() + "'");
  if (compared.exit_code != 77) {
    EXPECT_EQ(compared.exit_code, 0) << compared.output;
  }
#endif
}

TEST_F(InitDbTest, CreatesTheDemoPlantAndNeverOverwritesUnasked) {
  const fs::path db = dir_ / "plant" / "Ostrevan.mdb";
  Ran first = InitDb({db.string()});
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_NE(first.output.find("10 machines"), std::string::npos) << first.output;

  {
    auto opened = jet::Database::Open(db.string(), jet::OpenMode::kReadOnly);
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    auto tables = (*opened)->TableNames();
    ASSERT_TRUE(tables.ok());
    EXPECT_EQ(tables->size(), 8u);
    auto machine = (*opened)->GetTable("MACHINE");
    ASSERT_TRUE(machine.ok());
    EXPECT_EQ(machine->row_count, 10u);
  }

  const std::string before = ReadAll(db);
  Ran again = InitDb({db.string()});
  EXPECT_EQ(again.exit_code, 2) << again.output;
  EXPECT_NE(again.output.find("exists already"), std::string::npos) << again.output;
  Ran kept = InitDb({"--if-missing", db.string()});
  EXPECT_EQ(kept.exit_code, 0) << kept.output;
  EXPECT_EQ(ReadAll(db), before);

  { std::ofstream(db, std::ios::trunc) << "not a database"; }
  Ran replaced = InitDb({"--force", db.string()});
  EXPECT_EQ(replaced.exit_code, 0) << replaced.output;
  EXPECT_TRUE(jet::Database::Open(db.string(), jet::OpenMode::kReadOnly).ok());
  // Nothing but the database is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(db.parent_path()), fs::directory_iterator()), 1);
}

// Each identifier the screens and runs look records up by is a key in every database the tool
// creates, demo or empty: a second record with a number already taken is refused.
TEST_F(InitDbTest, CreatedDatabasesRefuseARepeatedPartMachineOrCellNumber) {
  struct Case {
    const char* table;
    const char* row;  // one row with a number the demo plant already has, as JSON
  };
  const Case cases[] = {{"MACHINE", R"({"MACHINE_ID": 4, "MACHINE_NAME": "second 4"})"},
                        {"PART", R"({"PART_ID": 2})"},
                        {"CELL", R"({"CELL_ID": 4})"}};
  for (const bool empty : {false, true}) {
    const fs::path db = dir_ / (empty ? "empty.mdb" : "demo.mdb");
    std::vector<std::string> arguments = {db.string()};
    if (empty) arguments.insert(arguments.begin(), "--empty");
    ASSERT_EQ(InitDb(arguments).exit_code, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(empty ? "--empty " : "demo ") + c.table);
      const std::string row = std::string(c.row) + "\n";
      // In the empty database the first record goes in; the second with its number does not.
      const std::string input = empty ? row + row : row;
      int code = -1;
      const std::string said = jet_test::RunProgram(jet_test::BuiltProgram("jet/ostrevan-mdb"),
                                                    {"insert", db.string(), c.table}, &code, input);
      EXPECT_EQ(code, 1) << said;
      EXPECT_NE(said.find("no row was inserted"), std::string::npos) << said;
    }
  }
}

}  // namespace
