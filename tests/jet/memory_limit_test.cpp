// A save of a huge value needs a few times the value's size in memory; with less, it is refused
// with a clear error and the file is left as it was.
#include <gtest/gtest.h>

#ifdef _WIN32
// The test limits a child's address space (setrlimit), which Windows has no call for; the
// engine's handling of running out of memory is the same code on both systems.
TEST(MemoryLimits, AHugeMemoGoesInWithinAFewTimesItsSizeOrIsRefusedWhole) {
  GTEST_SKIP() << "Windows has no address space limit a process can set for a child";
}
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "jet/database.h"
#include "jet_test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define OSTREVAN_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OSTREVAN_SANITIZED 1
#endif

namespace {

namespace fs = std::filesystem;

constexpr size_t kMemo = 40u << 20;  // characters, stored as twice as many bytes

// The process's address space now, in bytes.
size_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Inserts the memo in a child process allowed `budget` bytes of address space beyond what it
// uses once the memo's text is built. Exit code 0: written; 1: refused for want of memory;
// anything else: a wrong outcome (another error, or a crash).
int InsertWithin(const std::string& path, size_t budget) {
  const pid_t child = fork();
  if (child == 0) {
    const jet::NamedValues row = {{"col1", jet::Value::Text(std::string(kMemo, 'm'))}};
    auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
    if (!db.ok()) _exit(3);
    const rlimit limit{AddressSpace() + budget, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
    jet::Status s;
    try {
      s = (*db)->Insert("test", row).status();
    } catch (...) {
      _exit(6);  // the engine let an exception through
    }
    if (s.ok()) _exit(0);
    const bool memory = s.code() == jet::ErrorCode::kIo &&
                        s.message().find("not enough memory") != std::string::npos &&
                        s.message().find("nothing was written") != std::string::npos;
    std::fprintf(stderr, "%s\n", s.message().c_str());
    _exit(memory ? 1 : 5);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(MemoryLimits, AHugeMemoGoesInWithinAFewTimesItsSizeOrIsRefusedWhole) {
#ifdef OSTREVAN_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address space limit";
#endif
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("memo.mdb");
  fs::copy_file(jet_test::Fixture("fixedNumericTestV2000.mdb"), path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  const auto before = jet_test::ReadFileBytes(path);

  EXPECT_EQ(InsertWithin(path, kMemo), 1);
  EXPECT_EQ(jet_test::ReadFileBytes(path), before);
  EXPECT_FALSE(fs::exists(path + "-journal") && fs::file_size(path + "-journal") > (2u << 20));

  EXPECT_EQ(InsertWithin(path, 8 * kMemo), 0);
  auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
  ASSERT_TRUE(db.ok());
  auto c = (*db)->OpenCursor("test");
  ASSERT_TRUE((*c)->MoveLast().ok());
  auto memo = (*c)->Get(0);
  ASSERT_TRUE(memo.ok());
  EXPECT_EQ(memo->text().size(), kMemo);
}

}  // namespace
#endif  // _WIN32
