// Saves to one file are serialised and seen through one journal, whatever name reaches the file:
// a symbolic link, a journal deleted while handles are open; a file with two names (hard links)
// is not written at all, since a handle could not tell which journal the other name uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "jet/database.h"
#include "jet_test_support.h"
#include "journal/io_fault.h"

namespace {

namespace fs = std::filesystem;

class FileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_FIXTURES();
    path_ = dir_.File("plant.mdb");
    fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path_);
    fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
  }

  static jet::Status InsertPart(jet::Database& db, int64_t id) {
    return db.Insert("PART", {{"PART_ID", jet::Value::Int(1000 + id)}}).status();
  }

  size_t PartRows() {
    auto db = jet::Database::Open(path_, jet::OpenMode::kReadOnly);
    EXPECT_TRUE(db.ok()) << db.status().message();
    if (!db.ok()) return 0;
    auto faults = (*db)->Check();
    EXPECT_TRUE(faults.ok() && faults->empty());
    auto c = (*db)->OpenCursor("PART");
    size_t n = 0;
    for (; !(*c)->at_end(); (*c)->MoveNext()) ++n;
    return n;
  }

  jet_test::ScratchDir dir_;
  std::string path_;
};

TEST_F(FileNames, SavesThroughASymbolicLinkAndAFollowedJournalAreNeverLost) {
#ifdef _WIN32
  GTEST_SKIP() << "making a symbolic link on Windows takes a privilege that tests do not have "
                  "(and the cross compiler's library does not make them)";
#endif
  const size_t before = PartRows();
  const std::string link = dir_.File("link.mdb");
  fs::create_symlink(path_, link);
  // One handle stays open (as the program's screens keep theirs) while others come and go
  // through the link, and while the journal is deleted under it.
  auto kept = jet::Database::Open(path_, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(kept.ok()) << kept.status().message();
  int64_t id = 0;
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(InsertPart(**kept, ++id).ok());
    if (round == 4) fs::remove(path_ + "-journal");
    auto other = jet::Database::Open(link, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(other.ok()) << other.status().message();
    ASSERT_TRUE(InsertPart(**other, ++id).ok());
  }
  EXPECT_FALSE(fs::exists(link + "-journal"));
  kept->reset();
  EXPECT_EQ(PartRows(), before + 20);
}

TEST_F(FileNames, AFileWithTwoNamesIsNotWritten) {
  auto opened = jet::Database::Open(path_, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE(InsertPart(**opened, 1).ok());
  const std::string second = dir_.File("second.mdb");
  fs::create_hard_link(path_, second);
  // Neither the handle open before the second name came, nor one opened through either name,
  // writes; reading goes on.
  jet::Status s = InsertPart(**opened, 2);
  EXPECT_EQ(s.code(), jet::ErrorCode::kReadOnly);
  EXPECT_NE(s.message().find("2 names (hard links)"), std::string::npos) << s.message();
  for (const std::string& name : {path_, second}) {
    auto db = jet::Database::Open(name, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok()) << db.status().message();
    s = InsertPart(**db, 2);
    EXPECT_NE(s.message().find("2 names (hard links)"), std::string::npos) << s.message();
  }
  opened->reset();
  fs::remove(second);
  EXPECT_FALSE(fs::exists(second + "-journal"));
  auto again = jet::Database::Open(path_, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(again.ok()) << again.status().message();
  EXPECT_TRUE(InsertPart(**again, 2).ok());
}

// A handle opened before its file lost its name goes on saving into a file no one finds by that
// name: every save first checks that the path still names the handle's file, and refuses
// otherwise. The file that has the name now, and the one that lost it, are left as they were.
TEST_F(FileNames, AHandleWhoseFileLostItsNameSavesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows neither renames over nor removes a file a handle has open";
#endif
  enum class Change { kReplaced, kRenamedAway, kRemoved };
  const Change changes[] = {Change::kReplaced, Change::kRenamedAway, Change::kRemoved};
  for (Change change : changes) {
    SCOPED_TRACE(static_cast<int>(change));
    fs::remove(path_);
    fs::remove(path_ + "-journal");
    fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path_);
    fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
    const size_t before = PartRows();
    auto opened = jet::Database::Open(path_, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE(InsertPart(**opened, 1).ok());
    const std::string away = dir_.File("away.mdb");
    fs::remove(away);
    if (change == Change::kRemoved) {
      fs::remove(path_);
    } else {
      fs::rename(path_, away);
    }
    if (change == Change::kReplaced) {
      fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path_);
      fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
    }
    jet::Status s = InsertPart(**opened, 2);
    EXPECT_EQ(s.code(), jet::ErrorCode::kReadOnly) << s.message();
    EXPECT_NE(s.message().find(path_), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("open the file again"), std::string::npos) << s.message();
    opened->reset();
    if (change == Change::kReplaced) {
      EXPECT_EQ(PartRows(), before);
    }
    if (change != Change::kRemoved) {
      fs::rename(away, path_);
      EXPECT_EQ(PartRows(), before + 1);
    }
  }
}

// A new journal's name is made durable (its folder synced) when the journal is made, and at no
// other save: without it, a power loss could take the name, and with it every save of its
// first log, on file systems that do not carry a new name with the file's own sync.
TEST_F(FileNames, TheJournalsFolderIsSyncedWhenTheJournalIsMade) {
  auto db = jet::Database::Open(path_, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok());
  const int before = jet::IoReachedForTest(jet::IoStep::kJournalFolderSync);
  ASSERT_TRUE(InsertPart(**db, 1).ok());
  EXPECT_EQ(jet::IoReachedForTest(jet::IoStep::kJournalFolderSync), before + 1);
  for (int i = 2; i < 12; ++i) ASSERT_TRUE(InsertPart(**db, i).ok());
  EXPECT_EQ(jet::IoReachedForTest(jet::IoStep::kJournalFolderSync), before + 1);
  db->reset();
  fs::remove(path_ + "-journal");
  db = jet::Database::Open(path_, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(InsertPart(**db, 12).ok());
  EXPECT_EQ(jet::IoReachedForTest(jet::IoStep::kJournalFolderSync), before + 2);
}

}  // namespace
