// Helpers of the engine's tests: fixture paths, scratch copies, byte patches, running the
// built programs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "command_line/windows_command_line.h"
#include "jet/database.h"
#include "platform/file_system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace jet_test {

inline std::filesystem::path FixtureDir() {
  return std::filesystem::path(OSTREVAN_SHARED_DIR) / "fixtures" / "jet4";
}

// Skips the test (visibly) when the shared fixtures are not beside the checkout.
#define REQUIRE_FIXTURES()                                                           \
  do {                                                                               \
    if (!std::filesystem::is_directory(::jet_test::FixtureDir()))                    \
      GTEST_SKIP() << "fixtures not found at " << ::jet_test::FixtureDir().string(); \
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

// The exit code in a status as std::system() and pclose() give it; -1 when the program did not
// end by itself.
inline int ExitCode(int status) {
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// A program built in this tree, by its path below the build folder ("jet/ostrevan-mdb").
inline std::string BuiltProgram(const std::string& relative) {
#ifdef _WIN32
  return std::string(OSTREVAN_BINARY_DIR) + "/" + relative + ".exe";
#else
  return std::string(OSTREVAN_BINARY_DIR) + "/" + relative;
#endif
}

// Runs a program with its arguments, through no shell, `input` on its standard input, and gives
// its standard output and error together; *exit_code receives its exit code (-1 when it did not
// end by itself).
inline std::string RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                              int* exit_code, const std::string& input = "") {
  std::string out;
  *exit_code = -1;
  const std::filesystem::path input_file =
      std::filesystem::temp_directory_path() /
      ("ostrevan_input_" + std::to_string(jet::platform::ProcessId()) + ".txt");
  std::ofstream(input_file, std::ios::binary) << input;
#ifdef _WIN32
  std::string line = cmdline::quoteArgument(program);
  if (!arguments.empty()) {
    line += ' ';
    line += cmdline::joinArguments(arguments);
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return out;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = CreateFileW(input_file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
  startup.hStdOutput = startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(write_end);
  CloseHandle(startup.hStdInput);
  if (started) {
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    *exit_code = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(read_end);
#else
  auto quoted = [](const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
  };
  std::string command = quoted(program);
  for (const std::string& argument : arguments) command.append(" ").append(quoted(argument));
  int status = -1;
  out = Shell(command + " <" + quoted(input_file.string()) + " 2>&1", &status);
  *exit_code = ExitCode(status);
#endif
  std::filesystem::remove(input_file);
  return out;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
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
            ("ostrevan_jet_" + name + "_" + std::to_string(jet::platform::ProcessId()));
    Remove();
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { Remove(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  // Copies of the fixtures keep their read-only mode, which on Windows also bars removing them.
  void Remove() {
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }

  std::filesystem::path path_;
};

}  // namespace jet_test
