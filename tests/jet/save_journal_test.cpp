// Saves through the journal: all or nothing when the writing process is killed at any
// instant, and writers on one file exclude each other, also within one process.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "jet/src/file_lock.h"
#include "jet/src/journal.h"
#include "jet/src/save.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
constexpr size_t kPageSize = 4096;
constexpr uint32_t kPages = 6;

class SaveJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("jet_save_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "db.mdb").string();
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT, 0644);
    for (uint32_t p = 0; p < kPages; ++p) {
      std::string page(kPageSize, static_cast<char>('a' + p));
      ASSERT_EQ(pwrite(fd, page.data(), page.size(), p * kPageSize), static_cast<ssize_t>(kPageSize));
    }
    ::close(fd);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static Save::ReadPage Reader(int fd) {
    return [fd](uint32_t page, std::string* out) {
      out->assign(kPageSize, '\0');
      pread(fd, out->data(), kPageSize, static_cast<off_t>(page) * kPageSize);
      return Status::Ok();
    };
  }

  // One save: every page from 1 on gets `mark` in every byte, and the file gains a page.
  static Status SaveMark(int fd, Journal* journal, FileLocks* locks, char mark, uint32_t pages) {
    JET_RETURN_IF_ERROR(locks->LockWriter(std::chrono::seconds(5)));
    Save save(kPageSize, pages, Reader(fd));
    for (uint32_t p = 1; p < pages; ++p) JET_RETURN_IF_ERROR(save.Write(p, std::string(kPageSize, mark)));
    const uint32_t fresh = save.AppendPage();
    JET_RETURN_IF_ERROR(save.Write(fresh, std::string(kPageSize, mark)));
    uint64_t counter = 0;
    Status s = save.Commit(fd, journal, locks, &counter);
    locks->UnlockWriter();
    return s;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(SaveJournalTest, CommitWritesEveryPageAndCountsTheSave) {
  int fd = ::open(path_.c_str(), O_RDWR);
  auto journal = Journal::Open(path_, true);
  ASSERT_TRUE(journal.ok());
  FileLocks locks(fd);
  EXPECT_EQ(*(*journal)->ReadCounter(), 0u);
  ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'z', kPages).ok());
  EXPECT_EQ(*(*journal)->ReadCounter(), 1u);
  EXPECT_EQ(fs::file_size(path_), (kPages + 1) * kPageSize);
  std::string page(kPageSize, '\0');
  pread(fd, page.data(), kPageSize, 3 * kPageSize);
  EXPECT_EQ(page, std::string(kPageSize, 'z'));
  pread(fd, page.data(), kPageSize, 0);
  EXPECT_EQ(page, std::string(kPageSize, 'a'));
  ::close(fd);
}

TEST_F(SaveJournalTest, TornJournalIsIgnoredAndHotOneRollsBack) {
  int fd = ::open(path_.c_str(), O_RDWR);
  auto journal = Journal::Open(path_, true);
  std::vector<std::pair<uint32_t, std::string>> originals = {{2, std::string(kPageSize, 'c')}};
  ASSERT_TRUE((*journal)->WriteHot(kPages * kPageSize, kPageSize, originals).ok());
  // The save had begun on the file: page 2 changed and a page added.
  std::string junk(kPageSize, '!');
  pwrite(fd, junk.data(), kPageSize, 2 * kPageSize);
  pwrite(fd, junk.data(), kPageSize, kPages * kPageSize);
  EXPECT_TRUE(*(*journal)->IsHot());
  ASSERT_TRUE((*journal)->RollBack(fd).ok());
  EXPECT_FALSE(*(*journal)->IsHot());
  EXPECT_EQ(fs::file_size(path_), kPages * kPageSize);
  std::string page(kPageSize, '\0');
  pread(fd, page.data(), kPageSize, 2 * kPageSize);
  EXPECT_EQ(page, std::string(kPageSize, 'c'));

  // A journal torn while it was written (checksum wrong) is not played back.
  ASSERT_TRUE((*journal)->WriteHot(kPages * kPageSize, kPageSize, originals).ok());
  int jfd = ::open((*journal)->path().c_str(), O_RDWR);
  pwrite(jfd, "X", 1, 100);
  ::close(jfd);
  pwrite(fd, junk.data(), kPageSize, 2 * kPageSize);
  EXPECT_FALSE(*(*journal)->IsHot());
  ASSERT_TRUE((*journal)->RollBack(fd).ok());
  pread(fd, page.data(), kPageSize, 2 * kPageSize);
  EXPECT_EQ(page, junk);
  ::close(fd);
}

TEST_F(SaveJournalTest, WritersOnOneFileExcludeEachOtherInOneProcess) {
  int fd1 = ::open(path_.c_str(), O_RDWR);
  int fd2 = ::open(path_.c_str(), O_RDWR);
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
  ::close(fd1);
  ::close(fd2);
}

// A child process saves over and over; it is killed at a random instant. After the journal
// is played back, every page from 1 on carries the mark of one save and the file has that
// save's size: never a mix of two saves.
TEST_F(SaveJournalTest, KilledWriterLeavesOneWholeSave) {
  std::mt19937 rng(4242);
  const int runs = 150;
  int rolled_back = 0;
  {
    int fd = ::open(path_.c_str(), O_RDWR);
    auto journal = Journal::Open(path_, true);
    FileLocks locks(fd);
    ASSERT_TRUE(SaveMark(fd, journal->get(), &locks, 'A', kPages).ok());
    ::close(fd);
  }
  for (int run = 0; run < runs; ++run) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int fd = ::open(path_.c_str(), O_RDWR);
      auto journal = Journal::Open(path_, true);
      if (!journal.ok()) _exit(2);
      FileLocks locks(fd);
      if (!(*journal)->RollBack(fd).ok()) _exit(3);
      for (int i = 0;; ++i) {
        const uint32_t pages = static_cast<uint32_t>(lseek(fd, 0, SEEK_END) / kPageSize);
        // Keep the file small: every few saves start again from kPages pages.
        const uint32_t base = pages > kPages + 8 ? kPages : pages;
        if (base != pages && ftruncate(fd, base * kPageSize) != 0) _exit(4);
        if (!SaveMark(fd, journal->get(), &locks, static_cast<char>('A' + i % 26), base).ok()) _exit(5);
      }
    }
    usleep(200 + rng() % 3000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

    int fd = ::open(path_.c_str(), O_RDWR);
    auto journal = Journal::Open(path_, true);
    if (*(*journal)->IsHot()) ++rolled_back;
    ASSERT_TRUE((*journal)->RollBack(fd).ok());
    const off_t size = lseek(fd, 0, SEEK_END);
    ASSERT_EQ(size % kPageSize, 0);
    std::string first(kPageSize, '\0');
    pread(fd, first.data(), kPageSize, kPageSize);
    for (off_t p = 1; p < size / static_cast<off_t>(kPageSize); ++p) {
      std::string page(kPageSize, '\0');
      pread(fd, page.data(), kPageSize, p * kPageSize);
      ASSERT_EQ(page, std::string(kPageSize, first[0])) << "run " << run << " page " << p;
    }
    ::close(fd);
  }
  EXPECT_GT(rolled_back, 0) << "no kill landed inside a save";
}

}  // namespace
}  // namespace jet
