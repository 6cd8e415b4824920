// ostrevan-mdb insert as one save: every line read and checked first, then all rows or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "jet_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = jet_test::BuiltProgram("jet/ostrevan-mdb");

// A writable copy of the small plant.
std::string Plant(const jet_test::ScratchDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  return path;
}

std::string Dump(const std::string& path, const std::string& table) {
  int code = -1;
  return jet_test::RunProgram(kTool, {"dump", path, table}, &code);
}

// Runs insert with `input` as standard input; its exit code, standard output and error.
struct InsertRun {
  int code = -1;
  std::string out;
};
InsertRun Insert(const jet_test::ScratchDir& dir, const std::string& path, const std::string& table,
                 const std::string& input) {
  (void)dir;
  InsertRun r;
  r.out = jet_test::RunProgram(kTool, {"insert", path, table}, &r.code, input);
  return r;
}

// PROCESS_PLAN_STEP rows, one JSON object a line.
std::string Steps(int count, int first = 0) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    text += "{\"PROCESS_PLAN_ID\": " + std::to_string(i % 30000) +
            ", \"OPERATION_NO\": " + std::to_string(i % 10) +
            ", \"MACHINE_ID\": " + std::to_string(i % 10 + 1) +
            ", \"MACHINE_TIME\": " + std::to_string(i % 97) +
            ", \"PART_ID\": " + std::to_string(i % 300) + "}\n";
  }
  return text;
}

TEST(MdbToolInsert, ARefusedLineAnywhereLeavesTheTableAsItWas) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  struct Case {
    const char* table;
    std::string input;
    const char* says;  // in the message, besides the line's number
  };
  const std::string many = Steps(3000);
  const Case cases[] = {
      {"PROCESS_PLAN_STEP", many + "{\"PROCESS_PLAN_ID\": 1,", "line 3001"},
      {"PROCESS_PLAN_STEP", many + "{\"NO_SUCH_COLUMN\": 1}\n", "line 3001"},
      {"PROCESS_PLAN_STEP", many + "{\"MACHINE_TIME\": 40000}\n", "line 3001"},
      {"PROCESS_PLAN_STEP", "{\"MACHINE_TIME\": \"x\"}\n" + many, "line 1"},
      // A duplicate key within the input, and one against the table's rows.
      {"PART", "{\"PART_ID\": 500}\n{\"PART_ID\": 501}\n\n{\"PART_ID\": 500}\n", "line 4"},
      {"PART", "{\"PART_ID\": 502}\n{\"PART_ID\": 1}\n", "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.says);
    const std::string path = Plant(dir, "plant.mdb");
    const std::string before = Dump(path, c.table);
    const InsertRun r = Insert(dir, path, c.table, c.input);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no row was inserted"), std::string::npos) << r.out;
    EXPECT_EQ(Dump(path, c.table), before);
    int checked = -1;
    (void)jet_test::RunProgram(kTool, {"check", path}, &checked);
    EXPECT_EQ(checked, 0);
    fs::remove(path);
    fs::remove(path + "-journal");
  }
}

// Faults acted out in the tool's process (see jet/src/journal/io_fault.h); empty: none.
void FaultsForTool(const std::string& faults) {
#ifdef _WIN32
  _putenv_s("OSTREVAN_IO_FAULTS_FOR_TEST", faults.c_str());
#else
  if (faults.empty()) {
    unsetenv("OSTREVAN_IO_FAULTS_FOR_TEST");
  } else {
    setenv("OSTREVAN_IO_FAULTS_FOR_TEST", faults.c_str(), 1);
  }
#endif
}

// The record of an insert fails its sync: where the record could be wiped the rows are not
// inserted (exit code 1), and a retry inserts them once; where even the wipe failed, the disk
// may hold them, and the tool says so with an exit code of its own (3) and never "no row was
// inserted": the next open shows them, once.
TEST(MdbToolInsert, ARecordTheDiskMayHoldHasAnExitCodeOfItsOwn) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  struct Case {
    const char* faults;
    int code;
    int rows_after;  // of the insert's 30, once the file is opened again
  };
  const Case cases[] = {
      {"fail:journal-sync:1", 1, 0},
      {"fail:journal-sync:1,fail:journal-wipe:1", 3, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    const std::string path = Plant(dir, "plant.mdb");
    const std::string before = Dump(path, "PROCESS_PLAN_STEP");
    const size_t lines_before = std::count(before.begin(), before.end(), '\n');
    FaultsForTool(c.faults);
    const InsertRun r = Insert(dir, path, "PROCESS_PLAN_STEP", Steps(30));
    FaultsForTool("");
    EXPECT_EQ(r.code, c.code) << r.out;
    if (c.code == 3) {
      EXPECT_EQ(r.out.find("no row was inserted"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("not made"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("may be in the file or not"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find("no row was inserted"), std::string::npos) << r.out;
    }
    const std::string after = Dump(path, "PROCESS_PLAN_STEP");
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), lines_before + c.rows_after);
    int checked = -1;
    (void)jet_test::RunProgram(kTool, {"check", path}, &checked);
    EXPECT_EQ(checked, 0);
    fs::remove(path);
    fs::remove(path + "-journal");
  }
}

// A save far larger than the journal's usual size: read back alike by both independent
// readers, and the journal gives the space back once the handle closes.
TEST(MdbToolInsert, ALargeInsertIsOneSaveReadAlikeByTheIndependentReaders) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = Plant(dir, "plant.mdb");
  const InsertRun r = Insert(dir, path, "PROCESS_PLAN_STEP", Steps(100000));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("100000 rows inserted into PROCESS_PLAN_STEP\n"), std::string::npos)
      << r.out;
  EXPECT_LE(fs::file_size(path + "-journal"), 1u << 20);
  int checked = -1;
  (void)jet_test::RunProgram(kTool, {"check", path}, &checked);
  EXPECT_EQ(checked, 0);
#ifdef _WIN32
  GTEST_SKIP() << "the independent readers are Linux programs; the Wine run's files are compared "
                  "with the Linux build's instead";
#endif
  int status = 0;
  const std::string compared = jet_test::Shell("python3 '" + std::string(OSTREVAN_SOURCE_DIR) +
                                                   "/tests/readers/compare_readers.py' --tool '" +
                                                   kTool + "' '" + path + "' 2>&1",
                                               &status);
  if (jet_test::ExitCode(status) == 77) GTEST_SKIP() << compared;
  EXPECT_EQ(status, 0) << compared;
}

}  // namespace
