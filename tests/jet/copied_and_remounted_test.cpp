// A file and its journal belong together by what they hold, wherever the file lies: a copy of
// both taken while a save was going in, or a file found under another device number after a
// restart, gets every save its journal holds; a journal beside a file it does not fit is
// neither played onto it nor dropped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet_child.h"
#include "jet_test_support.h"
#include "journal/file_measure.h"
#include "journal/io_fault.h"
#include "journal/journal.h"

namespace jet {
namespace {

namespace fs = std::filesystem;

constexpr int kBigSave = 4000;  // rows of the one large save

std::vector<NamedValues> Steps(int count) {
  std::vector<NamedValues> rows;
  for (int i = 0; i < count; ++i) {
    rows.push_back({{"PROCESS_PLAN_ID", Value::Int(i % 3000)},
                    {"OPERATION_NO", Value::Int(i % 10)},
                    {"MACHINE_ID", Value::Int(i % 10 + 1)},
                    {"MACHINE_TIME", Value::Int(i % 97)},
                    {"PART_ID", Value::Int(i % 300)}});
  }
  return rows;
}

// Rows of `table`, or -1 when the file does not open or its check finds a fault.
int SoundRows(const std::string& path, const std::string& table, OpenMode mode,
              std::string* why = nullptr) {
  auto db = Database::Open(path, mode);
  if (!db.ok()) {
    if (why != nullptr) *why = db.status().message();
    return -1;
  }
  auto faults = (*db)->Check();
  if (!faults.ok() || !faults->empty()) {
    if (why != nullptr) *why = faults.ok() ? (*faults)[0] : faults.status().message();
    return -1;
  }
  auto c = (*db)->OpenCursor(table);
  if (!c.ok()) return -1;
  int n = 0;
  for (; !(*c)->at_end(); (void)(*c)->MoveNext()) ++n;
  return n;
}

// A writable copy of the small plant at `path`.
void FreshPlant(const std::string& path) {
  fs::remove(path);
  fs::remove(path + "-journal");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

// The child: a small save and then a large one, or `count` single-row saves; it dies where the test
// says (a crash point, or right after its saves without closing the file).
[[noreturn]] void Writer(const std::vector<std::string>& args) {
  const std::string& path = args.at(0);
  const int crash_at = std::atoi(args.at(2).c_str());
  auto db = Database::Open(path, OpenMode::kReadWrite);
  if (!db.ok()) std::_Exit(3);
  if (args.at(1) == "big") {
    // A save before it, as a file in use has had: the journal has noted the file.
    if (!(*db)->Insert("PART", {{"PART_ID", Value::Int(4999)}}).ok()) std::_Exit(5);
    CrashAtForTest(IoStep::kDatabaseWrite, IoReachedForTest(IoStep::kDatabaseWrite) + crash_at);
    (void)(*db)->InsertMany("PROCESS_PLAN_STEP", Steps(kBigSave));
    std::_Exit(4);  // the crash point was not reached
  }
  for (int i = 0; i < std::atoi(args.at(1).c_str()); ++i) {
    if (!(*db)->Insert("PART", {{"PART_ID", Value::Int(5000 + i)}}).ok()) std::_Exit(5);
  }
  std::_Exit(0);  // as by a crash: the handle does not close, nothing is checkpointed
}

class CopiedAndRemounted : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!jet_test::ChildRole().empty()) return;
    REQUIRE_FIXTURES();
    dir_ = std::make_unique<jet_test::ScratchDir>();
    path_ = dir_->File("plant.mdb");
  }
  void TearDown() override {
    ShiftDevicesForTest(0);
    Journal::OverrideBootIdForTest(platform::BootId());
  }

  std::unique_ptr<jet_test::ScratchDir> dir_;
  std::string path_;
};

// A writer dies while the pages of a large save go into the file; both files are copied (a
// backup, a move to another disk): the copy is a new inode, and its first open, even a
// read-only one, completes the save from the copied journal. The original stays whole too.
TEST_F(CopiedAndRemounted, ACopyTakenInTheMiddleOfASaveGetsTheWholeSave) {
  if (jet_test::ChildRole() == "writer") Writer(jet_test::ChildArguments());
  if (HasFatalFailure() || IsSkipped()) return;
  FreshPlant(path_);
  const int before = SoundRows(path_, "PROCESS_PLAN_STEP", OpenMode::kReadOnly);
  ASSERT_GE(before, 0);
  // How many page writes the save makes, on a file of its own.
  const std::string probe = dir_->File("probe.mdb");
  FreshPlant(probe);
  int writes = 0;
  {
    auto db = Database::Open(probe, OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE((*db)->Insert("PART", {{"PART_ID", Value::Int(4999)}}).ok());
    const int from = IoReachedForTest(IoStep::kDatabaseWrite);
    ASSERT_TRUE((*db)->InsertMany("PROCESS_PLAN_STEP", Steps(kBigSave)).ok());
    writes = IoReachedForTest(IoStep::kDatabaseWrite) - from;
  }
  ASSERT_GT(writes, 10);
  for (OpenMode mode : {OpenMode::kReadOnly, OpenMode::kReadWrite}) {
    SCOPED_TRACE(mode == OpenMode::kReadOnly ? "copy opened read-only" : "copy opened to write");
    FreshPlant(path_);
    jet_test::Child child("writer", {path_, "big", std::to_string(writes / 2)});
    ASSERT_EQ(child.Wait(), kCrashedForTest);
    const std::string copy_dir = dir_->File("copy");
    fs::remove_all(copy_dir);
    fs::create_directories(copy_dir);
    const std::string copy = copy_dir + "/plant.mdb";
    fs::copy_file(path_, copy);
    fs::copy_file(path_ + "-journal", copy + "-journal");
    std::string why;
    EXPECT_EQ(SoundRows(copy, "PROCESS_PLAN_STEP", mode, &why), before + kBigSave) << why;
    EXPECT_EQ(SoundRows(path_, "PROCESS_PLAN_STEP", OpenMode::kReadOnly, &why), before + kBigSave)
        << why;
  }
}

// Saves a writer made (their records synced) that the file lacks when its volume comes back
// under another device number: after a power loss and a restart, or on the same boot when a
// removable disk was pulled and plugged in again (the page cache lost with it). The records are
// this file's, and the first open plays them all; the file then writes on.
TEST_F(CopiedAndRemounted, SavesOnlyInTheJournalSurviveAnotherDeviceNumber) {
  if (jet_test::ChildRole() == "writer") Writer(jet_test::ChildArguments());
  if (HasFatalFailure() || IsSkipped()) return;
  for (bool restarted : {true, false}) {
    SCOPED_TRACE(restarted ? "after a restart" : "on the same boot");
    ShiftDevicesForTest(0);
    Journal::OverrideBootIdForTest(platform::BootId());
    FreshPlant(path_);
    const int before = SoundRows(path_, "PART", OpenMode::kReadOnly);
    ASSERT_GE(before, 0);
    const std::vector<uint8_t> synced = jet_test::ReadFileBytes(path_);
    jet_test::Child child("writer", {path_, "8", "0"});
    ASSERT_EQ(child.Wait(), 0);
    ASSERT_EQ(SoundRows(path_, "PART", OpenMode::kReadOnly), before + 8);
    // None of the file's pages since its last sync reached the disk.
    jet_test::WriteFileBytes(path_, synced);
    if (restarted) Journal::OverrideBootIdForTest(std::string(16, '\x47'));
    ShiftDevicesForTest(1);
    std::string why;
    EXPECT_EQ(SoundRows(path_, "PART", OpenMode::kReadOnly, &why), before + 8) << why;
    {
      auto db = Database::Open(path_, OpenMode::kReadWrite);
      ASSERT_TRUE(db.ok()) << db.status().message();
      EXPECT_TRUE((*db)->Insert("PART", {{"PART_ID", Value::Int(6000)}}).ok());
    }
    EXPECT_EQ(SoundRows(path_, "PART", OpenMode::kReadOnly, &why), before + 9) << why;
  }
}

// A journal whose saves do not fit the file beside it (the journal of another file, or one left
// beside a file put in place of its own) is neither played onto it nor dropped: every open,
// on the boot that made the saves and after a restart, refuses, naming both files, and both
// stay as they were.
TEST_F(CopiedAndRemounted, AJournalBesideAnotherFileIsRefusedAndLeftAlone) {
  if (jet_test::ChildRole() == "writer") Writer(jet_test::ChildArguments());
  if (HasFatalFailure() || IsSkipped()) return;
  FreshPlant(path_);
  const std::vector<uint8_t> other = jet_test::ReadFileBytes(path_);
  jet_test::Child child("writer", {path_, "3", "0"});
  ASSERT_EQ(child.Wait(), 0);
  // Another database takes the file's name: here, the plant as it was before the saves with 40
  // other rows saved into it, by another inode.
  const std::string replacement = dir_->File("replacement.mdb");
  jet_test::WriteFileBytes(replacement, other);
  {
    auto db = Database::Open(replacement, OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok());
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE((*db)->Insert("PART", {{"PART_ID", Value::Int(7000 + i)}}).ok());
    }
  }
  fs::remove(replacement + "-journal");
  fs::rename(replacement, path_);
  const std::vector<uint8_t> file = jet_test::ReadFileBytes(path_);
  const std::vector<uint8_t> journal = jet_test::ReadFileBytes(path_ + "-journal");
  for (bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "after a restart" : "on the same boot");
    if (restarted) Journal::OverrideBootIdForTest(std::string(16, '\x48'));
    for (OpenMode mode : {OpenMode::kReadOnly, OpenMode::kReadWrite}) {
      auto db = Database::Open(path_, mode);
      ASSERT_FALSE(db.ok());
      EXPECT_EQ(db.status().code(), ErrorCode::kCorrupt);
      EXPECT_NE(db.status().message().find(path_ + ":"), std::string::npos)
          << db.status().message();
      EXPECT_NE(db.status().message().find(path_ + "-journal"), std::string::npos)
          << db.status().message();
    }
    EXPECT_EQ(jet_test::ReadFileBytes(path_), file);
    EXPECT_EQ(jet_test::ReadFileBytes(path_ + "-journal"), journal);
  }
}

}  // namespace
}  // namespace jet
