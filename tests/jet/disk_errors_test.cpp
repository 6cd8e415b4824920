// When the disk fails a save, what the write returns says whether the save is in the file: once
// its journal record is synced it is made (trouble after that is a warning, and the file is
// completed from the journal); a record whose sync failed is never played, by any handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "jet/database.h"
#include "jet_test_support.h"
#include "journal/io_fault.h"
#include "journal/journal.h"

namespace {

namespace fs = std::filesystem;

// How many PART rows have PART_ID `id`; -1 when the file cannot be read or checks unsound.
int Copies(const std::string& path, int64_t id) {
  auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
  if (!db.ok()) return -1;
  auto faults = (*db)->Check();
  if (!faults.ok() || !faults->empty()) return -1;
  auto c = (*db)->OpenCursor("PART");
  if (!c.ok()) return -1;
  int n = 0;
  for (; !(*c)->at_end(); (*c)->MoveNext()) {
    int64_t v = 0;
    if ((*c)->GetInt(0, &v) && v == id) ++n;
  }
  return n;
}

// A writable copy of the small plant in `dir`, in place of any before it.
std::string FreshPlant(const jet_test::ScratchDir& dir) {
  const std::string path = dir.File("plant.mdb");
  fs::remove(path);
  fs::remove(path + "-journal");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  return path;
}

struct DiskFault {
  const char* name;
  jet::IoStep step;
  int times;
  bool made;  // whether the save is made despite the fault
};

TEST(DiskErrors, TheWritesResultSaysWhetherTheSaveIsInTheFile) {
  REQUIRE_FIXTURES();
  const DiskFault faults[] = {
      {"a page write fails", jet::IoStep::kDatabaseWrite, 1, true},
      {"the journal header's write fails", jet::IoStep::kJournalHeaderWrite, 1, true},
      {"the header fails again as the save is completed", jet::IoStep::kJournalHeaderWrite, 2,
       true},
      {"the journal's sync fails", jet::IoStep::kJournalSync, 1, false},
  };
  jet_test::ScratchDir dir;
  int boot = 0;
  for (const DiskFault& f : faults) {
    SCOPED_TRACE(f.name);
    const std::string path = FreshPlant(dir);
    {
      auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
      ASSERT_TRUE(db.ok()) << db.status().message();
      ASSERT_TRUE((*db)->Insert("PART", {{"PART_ID", jet::Value::Int(500)}}).ok());
      jet::FailIoForTest(f.step, f.times);
      jet::Status s = (*db)->Insert("PART", {{"PART_ID", jet::Value::Int(501)}}).status();
      jet::FailIoForTest(f.step, 0);
      std::vector<std::string> warnings = (*db)->TakeWarnings();
      if (f.made) {
        EXPECT_TRUE(s.ok()) << s.message();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("the save is made"), std::string::npos) << warnings[0];
      } else {
        EXPECT_EQ(s.code(), jet::ErrorCode::kIo);
        EXPECT_NE(s.message().find("the save is not made"), std::string::npos) << s.message();
        EXPECT_TRUE(warnings.empty());
      }
      // Another handle sees it at once, and so after a restart of the machine, when every
      // record the journal holds is looked at again.
      EXPECT_EQ(Copies(path, 501), f.made ? 1 : 0);
      jet::Journal::OverrideBootIdForTest(std::string(16, static_cast<char>('a' + boot++)));
      EXPECT_EQ(Copies(path, 501), f.made ? 1 : 0);
      // The handle reads it, and writes on.
      auto c = (*db)->OpenCursor("PART");
      ASSERT_TRUE(c.ok()) << c.status().message();
      int seen = 0;
      for (; !(*c)->at_end(); (*c)->MoveNext()) {
        int64_t v = 0;
        seen += (*c)->GetInt(0, &v) && v == 501;
      }
      EXPECT_EQ(seen, f.made ? 1 : 0);
      EXPECT_TRUE((*db)->Insert("PART", {{"PART_ID", jet::Value::Int(502)}}).ok());
    }
    EXPECT_EQ(Copies(path, 501), f.made ? 1 : 0);
    EXPECT_EQ(Copies(path, 502), 1);
  }
}

}  // namespace

// A record whose sync fails on a disk that then fails every write (a failing device, a file
// system gone read-only) cannot be wiped: the page cache holds it whole, and the next open
// plays it. The write says exactly that (kUncertain), never "not made", and the next open shows
// the save once; where the wipe succeeds the save is not made, and no open ever shows it. The
// same for the first record of a log and for a later one (written and synced by one call).
TEST(DiskErrors, ASaveTheDiskMayHoldIsReportedAsInDoubtNeverAsNotMade) {
  REQUIRE_FIXTURES();
  struct Case {
    const char* name;
    bool first_record;
    bool wipe_fails;
  };
  const Case cases[] = {
      {"a later record, wiped", false, false},
      {"a later record, the wipe fails", false, true},
      {"the first record, wiped", true, false},
      {"the first record, the wipe fails", true, true},
  };
  jet_test::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = FreshPlant(dir);
    auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok()) << db.status().message();
    if (!c.first_record) {
      ASSERT_TRUE((*db)->Insert("PART", {{"PART_ID", jet::Value::Int(500)}}).ok());
    }
    jet::FailIoForTest(jet::IoStep::kJournalSync, 1);
    jet::FailIoForTest(jet::IoStep::kJournalWipe, c.wipe_fails ? 1 : 0);
    jet::Status s = (*db)->Insert("PART", {{"PART_ID", jet::Value::Int(501)}}).status();
    jet::FailIoForTest(jet::IoStep::kJournalSync, 0);
    jet::FailIoForTest(jet::IoStep::kJournalWipe, 0);
    if (c.wipe_fails) {
      EXPECT_EQ(s.code(), jet::ErrorCode::kUncertain) << s.message();
      EXPECT_EQ(s.message().find("not made"), std::string::npos) << s.message();
      EXPECT_NE(s.message().find("may be in the file or not"), std::string::npos) << s.message();
      // The handle writes no more: what it knows of the file is in doubt.
      EXPECT_FALSE((*db)->Insert("PART", {{"PART_ID", jet::Value::Int(502)}}).ok());
    } else {
      EXPECT_EQ(s.code(), jet::ErrorCode::kIo);
      EXPECT_NE(s.message().find("the save is not made"), std::string::npos) << s.message();
    }
    db->reset();
    EXPECT_EQ(Copies(path, 501), c.wipe_fails ? 1 : 0);
    jet::Journal::OverrideBootIdForTest(std::string(16, c.first_record ? 'x' : 'y'));
    EXPECT_EQ(Copies(path, 501), c.wipe_fails ? 1 : 0);
  }
}
