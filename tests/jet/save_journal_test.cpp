// Saves through the journal: all or nothing when the writing process is killed at any
// instant, and writers on one file exclude each other, also within one process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "jet_child.h"
#include "jet_test_support.h"
#include "journal/file_lock.h"
#include "journal/file_measure.h"
#include "journal/journal.h"
#include "journal/page_changes.h"
#include "platform/file_system.h"
#include "write/save.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
using platform::FileHandle;
constexpr size_t kPageSize = 4096;

// The file calls of these tests, through the engine's own platform layer.
FileHandle OpenFile(const std::string& path, bool create = false) {
  FileHandle fd = platform::kNoFile;
  (void)platform::Open(
      path, create ? platform::Access::kReadWriteCreate : platform::Access::kReadWrite, &fd);
  return fd;
}
void CloseFile(FileHandle fd) { platform::Close(fd); }
std::size_t ReadAt(FileHandle fd, void* data, std::size_t n, uint64_t at) {
  std::size_t done = 0;
  (void)platform::ReadAt(fd, data, n, at, &done);
  return done;
}
std::size_t WriteAt(FileHandle fd, const void* data, std::size_t n, uint64_t at) {
  return platform::WriteAt(fd, data, n, at) == 0 ? n : 0;
}
uint64_t FileSize(FileHandle fd) {
  platform::FileInfo info;
  (void)platform::MeasureWithoutTimes(fd, &info);
  return info.size;
}
constexpr uint32_t kPages = 6;
constexpr uint32_t kBigPages = 64;

class SaveJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!jet_test::ChildRole().empty()) return;  // a child works on its parent's file
    dir_ = fs::temp_directory_path() /
           ("jet_save_" + std::to_string(platform::ProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "db.mdb").string();
    FileHandle fd = OpenFile(path_, true);
    for (uint32_t p = 0; p < kPages; ++p) {
      std::string page(kPageSize, static_cast<char>('a' + p));
      ASSERT_EQ(WriteAt(fd, page.data(), page.size(), p * kPageSize), kPageSize);
    }
    CloseFile(fd);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  static Save::ReadPage Reader(FileHandle fd) {
    return [fd](uint32_t page, std::string* out) {
      out->assign(kPageSize, '\0');
      ReadAt(fd, out->data(), kPageSize, static_cast<uint64_t>(page) * kPageSize);
      return Status::Ok();
    };
  }

  // The writer of the killed-writer test: saves over and over until it is killed. It says when
  // its first save is made (a file beside it), so that the kill's instant is counted from
  // there, however long the system takes to start a process and a save takes on a busy machine.
  [[noreturn]] static void SaveUntilKilled(const std::string& path) {
    FileHandle fd = OpenFile(path);
    auto journal = Journal::Open(path, true);
    if (!journal.ok()) std::_Exit(2);
    FileLocks locks(fd);
    if (!(*journal)->PlayBack(fd, nullptr).ok()) std::_Exit(3);
    for (int i = 0;; ++i) {
      const uint32_t pages = static_cast<uint32_t>(FileSize(fd) / kPageSize);
      // Keep the file small: every few saves start again from kBigPages pages.
      const uint32_t base = pages > kBigPages + 8 ? kBigPages : pages;
      if (base != pages && platform::Resize(fd, base * kPageSize) != 0) std::_Exit(4);
      if (!SaveMark(fd, journal->get(), &locks, static_cast<char>('A' + i % 26), base).ok())
        std::_Exit(5);
      if (i == 0) std::ofstream(path + ".ready") << "ready";
    }
  }

  // One save: every page from 1 on gets `mark` in every byte, and the file gains a page.
  static Status SaveMark(FileHandle fd, Journal* journal, FileLocks* locks, char mark,
                         uint32_t pages) {
    JET_RETURN_IF_ERROR(locks->LockWriter(std::chrono::seconds(5)));
    Save save(kPageSize, pages, Reader(fd));
    for (uint32_t p = 1; p < pages; ++p)
      JET_RETURN_IF_ERROR(save.Write(p, std::string(kPageSize, mark)));
    const uint32_t fresh = save.AppendPage();
    JET_RETURN_IF_ERROR(save.Write(fresh, std::string(kPageSize, mark)));
    uint64_t counter = 0;
    Status s = save.Commit(fd, journal, locks, &counter);
    locks->UnlockWriter();
    return s;
  }

  fs::path dir_;
  std::string path_;
  Status trouble;  // of a save made by Append
};

TEST_F(SaveJournalTest, CommitWritesEveryPageAndCountsTheSave) {
  FileHandle fd = OpenFile(path_);
  auto journal = Journal::Open(path_, true);
  ASSERT_TRUE(journal.ok());
  FileLocks locks(fd);
  EXPECT_EQ(*(*journal)->ReadCounter(), 0u);
  ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'z', kPages).ok());
  EXPECT_EQ(*(*journal)->ReadCounter(), 1u);
  EXPECT_EQ(fs::file_size(path_), (kPages + 1) * kPageSize);
  std::string page(kPageSize, '\0');
  ReadAt(fd, page.data(), kPageSize, 3 * kPageSize);
  EXPECT_EQ(page, std::string(kPageSize, 'z'));
  ReadAt(fd, page.data(), kPageSize, 0);
  EXPECT_EQ(page, std::string(kPageSize, 'a'));
  CloseFile(fd);
}

// A writer that died while it put a logged save into the file: the play-back completes it. A
// record torn while it was written is never played back: that save had not begun on the file.
TEST_F(SaveJournalTest, LoggedSaveIsCompletedAndTornRecordIgnored) {
  FileHandle fd = OpenFile(path_);
  auto journal = Journal::Open(path_, true);
  ASSERT_TRUE(journal.ok());
  std::string changes;
  ASSERT_TRUE(
      AppendPageChange(2, std::string(kPageSize, 'c'), std::string(kPageSize, 'x'), &changes));
  ASSERT_TRUE(AppendPageChange(kPages, std::string(kPageSize, '\0'), std::string(kPageSize, 'y'),
                               &changes));
  ASSERT_TRUE(
      (*journal)->Append(changes, 2, kPageSize, (kPages + 1) * kPageSize, fd, &trouble).ok());
  // The writer died here: nothing of the save is in the file yet.
  EXPECT_TRUE(*(*journal)->IsApplying());
  EXPECT_TRUE(*(*journal)->MayNeedPlayBack(fd));
  bool changed = false;
  ASSERT_TRUE((*journal)->PlayBack(fd, &changed).ok());
  EXPECT_TRUE(changed);
  EXPECT_FALSE(*(*journal)->IsApplying());
  EXPECT_FALSE(*(*journal)->MayNeedPlayBack(fd));
  EXPECT_EQ(fs::file_size(path_), (kPages + 1) * kPageSize);
  std::string page(kPageSize, '\0');
  ReadAt(fd, page.data(), kPageSize, 2 * kPageSize);
  EXPECT_EQ(page, std::string(kPageSize, 'x'));
  ReadAt(fd, page.data(), kPageSize, kPages * kPageSize);
  EXPECT_EQ(page, std::string(kPageSize, 'y'));

  // The next record is torn (one byte of it never reached the journal).
  changes.clear();
  ASSERT_TRUE(
      AppendPageChange(3, std::string(kPageSize, 'd'), std::string(kPageSize, 'z'), &changes));
  ASSERT_TRUE(
      (*journal)->Append(changes, 1, kPageSize, (kPages + 1) * kPageSize, fd, &trouble).ok());
  FileHandle jfd = OpenFile((*journal)->path());
  WriteAt(jfd, "!", 1, 4096 + 100);
  CloseFile(jfd);
  ASSERT_TRUE((*journal)->PlayBack(fd, &changed).ok());
  EXPECT_FALSE(changed);
  ReadAt(fd, page.data(), kPageSize, 3 * kPageSize);
  EXPECT_EQ(page, std::string(kPageSize, 'd'));
  CloseFile(fd);
}

// The header and the record a save writes, field by field at the places journals of earlier
// and later builds read them: a change of the layout would strand every journal left on disk.
TEST_F(SaveJournalTest, ASavesRecordAndHeaderKeepTheirLayout) {
  FileHandle fd = OpenFile(path_);
  auto journal = Journal::Open(path_, true);
  ASSERT_TRUE(journal.ok());
  const std::string before(kPageSize, 'c'), after(kPageSize, 'x');
  std::string changes;
  ASSERT_TRUE(AppendPageChange(2, before, after, &changes));
  const uint64_t new_size = (kPages + 1) * kPageSize;
  ASSERT_TRUE((*journal)->Append(changes, 1, kPageSize, new_size, fd, &trouble).ok());
  CloseFile(fd);
  const std::vector<uint8_t> bytes = jet_test::ReadFileBytes(Journal::PathFor(path_));
  ASSERT_GE(bytes.size(), 4096 + 64 + changes.size());
  const char* b = reinterpret_cast<const char*>(bytes.data());
  auto get = [&](size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes[at + i];
    return v;
  };
  const uint64_t record = 4096;
  const uint64_t salt = get(16, 8);
  const PageSums sums = SumPage(before, after);
  const uint64_t record_sum = Checksum64(
      changes.data(), changes.size(), Checksum64(b + record + 48, 16, Checksum64(b + record, 40)));
  struct Field {
    const char* what;
    size_t at;
    int size;
    uint64_t expected;
  };
  const Field fields[] = {
      {"change counter", 8, 8, 1},
      {"state: applying", 24, 4, 1},
      {"page size", 28, 4, kPageSize},
      {"end of the last record", 32, 8, record + 48 + 16 + changes.size()},
      {"header checksum", 96, 8, Checksum64(b, 96)},
      {"record: page count", record + 4, 4, 1},
      {"record: salt", record + 8, 8, salt},
      {"record: size after", record + 16, 8, new_size},
      {"record: length of the changes", record + 24, 8, changes.size()},
      {"record: size before", record + 32, 8, kPages * kPageSize},
      {"record: checksum", record + 40, 8, record_sum},
      {"record: page sum before", record + 48, 8, sums.before},
      {"record: page sum after", record + 56, 8, sums.after},
  };
  EXPECT_EQ(std::string(b, 8), "OSTJRNL3");
  EXPECT_EQ(std::string(b + record, 4), "ORC3");
  EXPECT_EQ(std::string(b + record + 64, changes.size()), changes);
  for (const Field& f : fields) EXPECT_EQ(get(f.at, f.size), f.expected) << f.what;
}

// A file changed in place without the journal after its saves went in (a backup copied over
// it, as cp does, while the machine ran) is the file as it now is: the records are not played
// into it. Another file put in its place (renamed over it) gets neither the records nor the
// loss of them: the play-back refuses, naming both files, and leaves both as they were, on the
// boot that made the saves and after a restart alike.
TEST_F(SaveJournalTest, RecordsOfAnotherFileAreNeitherPlayedNorDropped) {
  {
    FileHandle fd = OpenFile(path_);
    auto journal = Journal::Open(path_, true);
    FileLocks locks(fd);
    ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'q', kPages).ok());
    CloseFile(fd);  // left without a checkpoint, as by a writer that died
  }
  const std::string backup = (dir_ / "backup.mdb").string();
  {
    FileHandle fd = OpenFile(backup, true);
    for (uint32_t p = 0; p < kPages; ++p) {
      std::string page(kPageSize, 'b');
      WriteAt(fd, page.data(), page.size(), p * kPageSize);
    }
    CloseFile(fd);
  }
  const std::string journal_path = Journal::PathFor(path_);
  {
    jet_test::WriteFileBytes(path_, jet_test::ReadFileBytes(backup));
    FileHandle fd = OpenFile(path_);
    auto journal = Journal::Open(path_, true);
    bool changed = true;
    Status played = (*journal)->PlayBack(fd, &changed);
    ASSERT_TRUE(played.ok()) << played.message();
    EXPECT_FALSE(changed);
    std::string page(kPageSize, '\0');
    ReadAt(fd, page.data(), kPageSize, 3 * kPageSize);
    EXPECT_EQ(page, std::string(kPageSize, 'b'));
    EXPECT_FALSE(*(*journal)->MayNeedPlayBack(fd));
    // Records again, of this file.
    FileLocks locks(fd);
    ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'r', kPages).ok());
    CloseFile(fd);
  }
  fs::remove(backup);
  {
    FileHandle fd = OpenFile(backup, true);
    for (uint32_t p = 0; p < kPages; ++p) {
      std::string page(kPageSize, 'o');
      WriteAt(fd, page.data(), page.size(), p * kPageSize);
    }
    CloseFile(fd);
  }
  fs::rename(backup, path_);
  const std::vector<uint8_t> file_before = jet_test::ReadFileBytes(path_);
  const std::vector<uint8_t> journal_before = jet_test::ReadFileBytes(journal_path);
  for (bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "after a restart" : "on the same boot");
    if (restarted) Journal::OverrideBootIdForTest(std::string(16, '\x3c'));
    FileHandle fd = OpenFile(path_);
    auto journal = Journal::Open(path_, true);
    Status played = (*journal)->PlayBack(fd, nullptr);
    EXPECT_EQ(played.code(), ErrorCode::kCorrupt);
    EXPECT_NE(played.message().find(path_ + ": "), std::string::npos) << played.message();
    EXPECT_NE(played.message().find(journal_path), std::string::npos) << played.message();
    CloseFile(fd);
    EXPECT_EQ(jet_test::ReadFileBytes(path_), file_before);
    EXPECT_EQ(jet_test::ReadFileBytes(journal_path), journal_before);
  }
}

// After a power loss the file may lack the pages of saves its journal holds (they were never
// synced); the next open on the restarted machine puts them back. On the same boot the same
// difference means someone changed the file, and it is left alone (see above).
TEST_F(SaveJournalTest, SavesAPowerLossCostTheFileArePutBack) {
  FileHandle fd = OpenFile(path_);
  std::string before(kPages * kPageSize, '\0');
  ReadAt(fd, before.data(), before.size(), 0);
  {
    auto journal = Journal::Open(path_, true);
    FileLocks locks(fd);
    ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'p', kPages).ok());
    ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'P', kPages + 1).ok());
  }
  // The disk kept none of the file's new pages, only the synced journal.
  WriteAt(fd, before.data(), before.size(), 0);
  ASSERT_EQ(platform::Resize(fd, before.size()), 0);
  Journal::OverrideBootIdForTest(std::string(16, '\x5a'));
  auto journal = Journal::Open(path_, true);
  EXPECT_TRUE(*(*journal)->MayNeedPlayBack(fd));
  bool changed = false;
  ASSERT_TRUE((*journal)->PlayBack(fd, &changed).ok());
  EXPECT_TRUE(changed);
  EXPECT_EQ(fs::file_size(path_), (kPages + 2) * kPageSize);
  for (uint32_t p = 1; p < kPages + 2; ++p) {
    std::string page(kPageSize, '\0');
    ReadAt(fd, page.data(), kPageSize, static_cast<uint64_t>(p) * kPageSize);
    EXPECT_EQ(page, std::string(kPageSize, 'P')) << "page " << p;
  }
  EXPECT_FALSE(*(*journal)->MayNeedPlayBack(fd));
  CloseFile(fd);
}

// The header says "applying" only after the record's sync, and is not synced itself: a power
// loss can leave a whole record the header does not count, with some of its pages in the file.
// The restart plays it all the same.
TEST_F(SaveJournalTest, RecordTheHeaderDoesNotCountIsPlayedAfterARestart) {
  FileHandle fd = OpenFile(path_);
  auto journal = Journal::Open(path_, true);
  FileLocks locks(fd);
  ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'm', kPages).ok());
  ASSERT_TRUE((*journal)->Checkpoint(fd).ok());  // the log is empty again
  std::string header(4096, '\0');
  FileHandle jfd = OpenFile((*journal)->path());
  ReadAt(jfd, header.data(), header.size(), 0);
  std::string changes;
  ASSERT_TRUE(
      AppendPageChange(2, std::string(kPageSize, 'm'), std::string(kPageSize, 'n'), &changes));
  ASSERT_TRUE(
      AppendPageChange(4, std::string(kPageSize, 'm'), std::string(kPageSize, 'n'), &changes));
  ASSERT_TRUE(
      (*journal)->Append(changes, 2, kPageSize, (kPages + 1) * kPageSize, fd, &trouble).ok());
  // Page 2 reached the disk, page 4 and the header's last write did not.
  WriteAt(fd, std::string(kPageSize, 'n').data(), kPageSize, 2 * kPageSize);
  WriteAt(jfd, header.data(), header.size(), 0);
  CloseFile(jfd);
  Journal::OverrideBootIdForTest(std::string(16, '\x6b'));
  auto restarted = Journal::Open(path_, true);
  EXPECT_TRUE(*(*restarted)->MayNeedPlayBack(fd));
  ASSERT_TRUE((*restarted)->PlayBack(fd, nullptr).ok());
  std::string page(kPageSize, '\0');
  ReadAt(fd, page.data(), kPageSize, 4 * kPageSize);
  EXPECT_EQ(page, std::string(kPageSize, 'n'));
  CloseFile(fd);
}

// A journal an older build left (its records carry no page sums, only the file's device and
// inode in the header) is still played onto the file it names, and refused beside any other
// file rather than dropped. Once played, the journal goes on in the present layout.
TEST_F(SaveJournalTest, AnOlderBuildsJournalIsPlayedOntoItsFileAndRefusedBesideAnother) {
  std::string changes;
  ASSERT_TRUE(
      AppendPageChange(2, std::string(kPageSize, 'c'), std::string(kPageSize, 'x'), &changes));
  const uint64_t salt = 0x5151;
  auto old_journal = [&](const std::string& db_path) {
    FileHandle fd = OpenFile(db_path);
    auto id = MeasureWithoutTimes(fd);
    CloseFile(fd);
    std::string header(104, '\0');
    std::memcpy(header.data(), "OSTJRNL2", 8);
    auto put = [](std::string* b, size_t at, uint64_t v, int n) {
      for (int i = 0; i < n; ++i) (*b)[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(&header, 8, 1, 8);  // counter
    put(&header, 16, salt, 8);
    put(&header, 24, 1, 4);  // applying
    put(&header, 28, kPageSize, 4);
    put(&header, 32, 4096 + 40 + changes.size(), 8);
    put(&header, 40, id->size, 8);
    put(&header, 72, id->device, 8);
    put(&header, 80, id->inode, 8);
    put(&header, 96, Checksum64(header.data(), 96), 8);
    std::string record(40, '\0');
    std::memcpy(record.data(), "OREC", 4);
    put(&record, 4, 1, 4);
    put(&record, 8, salt, 8);
    put(&record, 16, id->size, 8);
    put(&record, 24, changes.size(), 8);
    put(&record, 32, Checksum64(changes.data(), changes.size(), Checksum64(record.data(), 32)), 8);
    std::string bytes = header + std::string(4096 - header.size(), '\0') + record + changes;
    jet_test::WriteFileBytes(Journal::PathFor(db_path),
                             std::vector<uint8_t>(bytes.begin(), bytes.end()));
  };
  auto page_2 = [&] {
    FileHandle fd = OpenFile(path_);
    std::string page(kPageSize, '\0');
    ReadAt(fd, page.data(), kPageSize, 2 * kPageSize);
    CloseFile(fd);
    return page[0];
  };
  // Beside another file: the journal names the file as it was before a copy replaced it.
  old_journal(path_);
  const std::string copy = (dir_ / "copy.mdb").string();
  fs::copy_file(path_, copy);
  fs::rename(copy, path_);
  const std::vector<uint8_t> journal_before = jet_test::ReadFileBytes(Journal::PathFor(path_));
  {
    FileHandle fd = OpenFile(path_);
    auto journal = Journal::Open(path_, true);
    EXPECT_EQ((*journal)->PlayBack(fd, nullptr).code(), ErrorCode::kCorrupt);
    CloseFile(fd);
  }
  EXPECT_EQ(page_2(), 'c');
  EXPECT_EQ(jet_test::ReadFileBytes(Journal::PathFor(path_)), journal_before);
  // Beside its own file.
  old_journal(path_);
  {
    FileHandle fd = OpenFile(path_);
    auto journal = Journal::Open(path_, true);
    EXPECT_TRUE(*(*journal)->MayNeedPlayBack(fd));
    bool changed = false;
    Status played = (*journal)->PlayBack(fd, &changed);
    ASSERT_TRUE(played.ok()) << played.message();
    EXPECT_TRUE(changed);
    FileLocks locks(fd);
    ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'n', kPages).ok());
    CloseFile(fd);
  }
  EXPECT_EQ(page_2(), 'n');
  const std::vector<uint8_t> now = jet_test::ReadFileBytes(Journal::PathFor(path_));
  EXPECT_EQ(std::string(now.begin(), now.begin() + 8), "OSTJRNL3");
}

TEST_F(SaveJournalTest, WritersOnOneFileExcludeEachOtherInOneProcess) {
  FileHandle fd1 = OpenFile(path_);
  FileHandle fd2 = OpenFile(path_);
  FileLocks a(fd1), b(fd2);
  ASSERT_TRUE(a.LockWriter(std::chrono::milliseconds(0)).ok());
  EXPECT_EQ(b.LockWriter(std::chrono::milliseconds(20)).code(), ErrorCode::kLocked);
  EXPECT_FALSE(*b.TryLockWriter());
  // Readers share the pages byte; a writer putting pages in waits for them.
  ASSERT_TRUE(b.LockPagesShared(std::chrono::milliseconds(0)).ok());
  EXPECT_EQ(a.LockPagesExclusive(std::chrono::milliseconds(20)).code(), ErrorCode::kLocked);
  b.UnlockPages();
  EXPECT_TRUE(a.LockPagesExclusive(std::chrono::milliseconds(0)).ok());
  a.UnlockPages();
  a.UnlockWriter();
  EXPECT_TRUE(b.LockWriter(std::chrono::milliseconds(0)).ok());
  b.UnlockWriter();

  // A save takes both bytes at once where it can, and keeps the pages byte until it gives up
  // the writer byte; where a reader holds the pages byte, it takes the writer byte alone.
  ASSERT_TRUE(a.LockWriterForSave(std::chrono::milliseconds(0)).ok());
  EXPECT_EQ(b.LockWriter(std::chrono::milliseconds(20)).code(), ErrorCode::kLocked);
  EXPECT_EQ(b.LockPagesShared(std::chrono::milliseconds(20)).code(), ErrorCode::kLocked);
  ASSERT_TRUE(a.LockPagesExclusive(std::chrono::milliseconds(0)).ok());
  a.UnlockPages();
  EXPECT_EQ(b.LockPagesShared(std::chrono::milliseconds(20)).code(), ErrorCode::kLocked);
  a.UnlockWriter();
  ASSERT_TRUE(b.LockPagesShared(std::chrono::milliseconds(0)).ok());
  ASSERT_TRUE(a.LockWriterForSave(std::chrono::milliseconds(0)).ok());
  EXPECT_EQ(b.LockWriter(std::chrono::milliseconds(20)).code(), ErrorCode::kLocked);
  EXPECT_EQ(a.LockPagesExclusive(std::chrono::milliseconds(20)).code(), ErrorCode::kLocked);
  b.UnlockPages();
  ASSERT_TRUE(a.LockPagesExclusive(std::chrono::milliseconds(0)).ok());
  a.UnlockPages();
  ASSERT_TRUE(b.LockPagesShared(std::chrono::milliseconds(0)).ok());
  b.UnlockPages();
  a.UnlockWriter();
  EXPECT_TRUE(b.LockWriter(std::chrono::milliseconds(0)).ok());
  CloseFile(fd1);
  CloseFile(fd2);
}

// A child process saves over and over; it is killed at a random instant. After the journal
// is played back, every page from 1 on carries the mark of one save and the file has that
// save's size: never a mix of two saves. The saves are large (some 70 pages) so that kills land
// while pages go into the file, and the journal fills and is checkpointed every few saves.
TEST_F(SaveJournalTest, KilledWriterLeavesOneWholeSave) {
  if (jet_test::ChildRole() == "writer") SaveUntilKilled(jet_test::ChildArguments().at(0));
  std::mt19937 rng(4242);
  const int runs = 150;
  // Kills during the short step that puts a logged save into the file are rare (the sync
  // before it takes far longer); that step is tested on its own above. Here the kills must at
  // least land among saves, not before the first.
  int saved_before_kill = 0;
  uint64_t last_counter = 0;
  {
    FileHandle fd = OpenFile(path_);
    auto journal = Journal::Open(path_, true);
    FileLocks locks(fd);
    ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'A', kBigPages).ok());
    CloseFile(fd);
  }
  for (int run = 0; run < runs; ++run) {
    fs::remove(path_ + ".ready");
    jet_test::Child child("writer", {path_});
    while (!fs::exists(path_ + ".ready") && child.Running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + rng() % 20000));
    child.Kill();
    const int code = child.Wait();
    ASSERT_EQ(code, -1) << "child ended by itself with " << code;

    FileHandle fd = OpenFile(path_);
    auto journal = Journal::Open(path_, true);
    const uint64_t counter = *(*journal)->ReadCounter();
    if (counter != last_counter) ++saved_before_kill;
    last_counter = counter;
    Status played = (*journal)->PlayBack(fd, nullptr);
    ASSERT_TRUE(played.ok()) << "run " << run << ": " << played.message();
    const uint64_t size = FileSize(fd);
    ASSERT_EQ(size % kPageSize, 0);
    std::string first(kPageSize, '\0');
    ReadAt(fd, first.data(), kPageSize, kPageSize);
    for (uint64_t p = 1; p < size / kPageSize; ++p) {
      std::string page(kPageSize, '\0');
      ReadAt(fd, page.data(), kPageSize, p * kPageSize);
      ASSERT_EQ(page, std::string(kPageSize, first[0])) << "run " << run << " page " << p;
    }
    CloseFile(fd);
  }
  EXPECT_GT(saved_before_kill, runs / 2) << "the kills came before the child saved anything";
}

}  // namespace
}  // namespace jet
