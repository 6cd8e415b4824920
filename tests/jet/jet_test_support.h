// Helpers of the engine's tests: fixture paths, scratch copies, byte patches.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "jet/database.h"

namespace jet_test {

inline std::filesystem::path FixtureDir() {
  return std::filesystem::path(OSTREVAN_SHARED_DIR) / "fixtures" / "jet4";
}

// Skips the test (visibly) when the shared fixtures are not beside the checkout.
#define REQUIRE_FIXTURES()                                                              \
  do {                                                                                  \
    if (!std::filesystem::is_directory(::jet_test::FixtureDir()))                       \
      GTEST_SKIP() << "fixtures not found at " << ::jet_test::FixtureDir().string();    \
  } while (0)

inline std::string Fixture(const std::string& name) { return (FixtureDir() / name).string(); }

// Standard output of a shell command (the independent readers are command-line programs);
// `status` receives its exit status as pclose() gives it.
inline std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 65536> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int rc = pclose(pipe);
  if (status != nullptr) *status = rc;
  return out;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for one test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() /
            ("ostrevan_jet_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace jet_test
