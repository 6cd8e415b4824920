// Other processes for the multi-process and killed-writer tests: a built program (Process), or
// this test program started again with only the current test selected, which then plays the
// child's part (its role) in place of the test (Child). The same on every system: no fork(),
// which Windows lacks.
//
//   TEST(Suite, Name) {
//     if (jet_test::ChildRole() == "writer") std::_Exit(Write(jet_test::ChildArguments()[0]));
//     ...
//     jet_test::Child child("writer", {path});
//     ...
//     EXPECT_EQ(child.Wait(), 0);
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_line/windows_command_line.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace jet_test {

inline constexpr char kChildVariable[] = "OSTREVAN_TEST_CHILD";
inline constexpr char kChildSeparator = '\x1f';

// The role this process was started for ("" in the test program itself), and its arguments.
inline std::vector<std::string> ChildRoleAndArguments() {
  std::vector<std::string> parts;
  const char* value = std::getenv(kChildVariable);
  if (value == nullptr || *value == '\0') return parts;
  std::string part;
  for (const char* c = value;; ++c) {
    if (*c == kChildSeparator || *c == '\0') {
      parts.push_back(part);
      part.clear();
      if (*c == '\0') break;
    } else {
      part += *c;
    }
  }
  return parts;
}
inline std::string ChildRole() {
  auto parts = ChildRoleAndArguments();
  return parts.empty() ? std::string() : parts[0];
}
inline std::vector<std::string> ChildArguments() {
  auto parts = ChildRoleAndArguments();
  if (!parts.empty()) parts.erase(parts.begin());
  return parts;
}

// A program started with its arguments (no shell), standard output discarded and standard
// input from `input` (a file; none when empty); `environment` adds one NAME=VALUE.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& input = "", const std::string& environment = "") {
#ifdef _WIN32
    std::string line = cmdline::quoteArgument(program);
    if (!arguments.empty()) {
      line += ' ';
      line += cmdline::joinArguments(arguments);
    }
    const std::size_t equals = environment.find('=');
    if (equals != std::string::npos) {
      SetEnvironmentVariableA(environment.substr(0, equals).c_str(),
                              environment.substr(equals + 1).c_str());
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE null =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE in = input.empty() ? GetStdHandle(STD_INPUT_HANDLE)
                              : CreateFileA(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                                            OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = null;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
      CloseHandle(process.hThread);
      process_ = process.hProcess;
      started_ = true;
    }
    if (equals != std::string::npos) {
      SetEnvironmentVariableA(environment.substr(0, equals).c_str(), nullptr);
    }
    CloseHandle(null);
    if (!input.empty()) CloseHandle(in);
#else
    std::vector<std::string> env;
    const std::size_t equals = environment.find('=');
    if (equals != std::string::npos) env.push_back(environment);
    for (char** e = environ; *e != nullptr; ++e) {
      if (equals == std::string::npos ||
          std::string(*e).rfind(environment.substr(0, equals + 1), 0) != 0) {
        env.push_back(*e);
      }
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    started_ =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
#endif
  }
  ~Process() {
    if (Running()) Kill();
    (void)Wait();
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return started_; }

  // Whether it still runs.
  bool Running() {
    if (!started() || exited_) return false;
#ifdef _WIN32
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) return true;
    Reap();
    return false;
#else
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == 0) return true;
    Record(got == pid_ ? status : -1);
    return false;
#endif
  }

  // Ends it at once, at whatever instant it has reached, as a crash or a power cut would.
  void Kill() {
    if (!started() || exited_) return;
#ifdef _WIN32
    TerminateProcess(process_, kKilledCode);
#else
    kill(pid_, SIGKILL);
#endif
  }

  // Waits for it to end: its exit code, or -1 when it was killed or never started.
  int Wait() {
    if (!started()) return -1;
    if (!exited_) {
#ifdef _WIN32
      WaitForSingleObject(process_, INFINITE);
      Reap();
#else
      int status = 0;
      Record(waitpid(pid_, &status, 0) == pid_ ? status : -1);
#endif
    }
    return code_;
  }

 private:
#ifdef _WIN32
  static constexpr UINT kKilledCode = 0xDEAD;
  void Reap() {
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    code_ = code == kKilledCode ? -1 : static_cast<int>(code);
    exited_ = true;
    CloseHandle(process_);
    process_ = nullptr;
  }
  HANDLE process_ = nullptr;
#else
  void Record(int status) {
    code_ = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    exited_ = true;
  }
  pid_t pid_ = -1;
#endif
  bool started_ = false;
  bool exited_ = false;
  int code_ = -1;
};

// This test program, started again to play `role` in the current test.
inline std::string ThisProgram() {
#ifdef _WIN32
  char self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  return std::string(self, n);
#else
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
#endif
}

inline std::string CurrentTestFilter() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
}

inline std::string ChildEnvironment(const std::string& role,
                                    const std::vector<std::string>& arguments) {
  std::string value = std::string(kChildVariable) + "=" + role;
  for (const std::string& argument : arguments) value += kChildSeparator + argument;
  return value;
}

class Child : public Process {
 public:
  Child(const std::string& role, const std::vector<std::string>& arguments)
      : Process(ThisProgram(), {CurrentTestFilter()}, "", ChildEnvironment(role, arguments)) {}
};

}  // namespace jet_test
