#include "simulator/window/background_run.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "simulator/programs.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "simulator/window/watcher_messages.h"
#endif

namespace simulator {

struct BackgroundRunImpl {
  std::thread waiting;  // runs the run (on a thread), or relays its reports (from a process)
  int exitCode = 0;
#ifndef _WIN32
  RunControl* shared = nullptr;  // in memory shared with the run's process
  ~BackgroundRunImpl() {
    if (shared != nullptr) munmap(shared, sizeof(RunControl));
  }
#endif
};

namespace {

#ifndef _WIN32
// The progress counters must work across processes as they do across threads.
static_assert(std::atomic<std::int64_t>::is_always_lock_free &&
              std::atomic<double>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

RunControl* sharedControl() {
  void* memory =
      mmap(nullptr, sizeof(RunControl), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : new (memory) RunControl;
}

// What the window says of a run whose process ended before it reported its end.
std::string endedUnexpectedly(int status) {
  std::string how;
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = strsignal(signal);
    how = "its process was ended by signal " + std::to_string(signal) +
          (name != nullptr ? std::string(" (") + name + ")" : std::string());
  } else {
    how = "its process ended with exit code " + std::to_string(WEXITSTATUS(status));
  }
  return "the simulation ended unexpectedly before it reported its results: " + how +
         ". The log in the run's folder shows how far it got.";
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// The run's process: runs the run, reporting over `fd`, and ends with its exit code.
[[noreturn]] void runInChild(const std::vector<std::string>& args, std::ostream& errors, int fd,
                             RunControl* shared, pid_t window) {
#ifdef __linux__
  // A run nobody can watch or stop any more ends with the window's process, as a run on a
  // thread would.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != window) _exit(1);
#else
  (void)window;
#endif
  // A window gone before the run's end makes the reports fail, not the run.
  std::signal(SIGPIPE, SIG_IGN);
  SendingWatcher sender(fd);
  sender.shareControl(shared);
  const int code = runPlant(args, errors, &sender);
  errors.flush();
  std::fflush(nullptr);
  _exit(code);
}

// Starts the run in a process of its own; false (and nothing started) where it cannot.
bool startProcess(BackgroundRunImpl& impl, const std::vector<std::string>& args,
                  std::ostream& errors, PlantWatcher& watcher) {
  RunControl* shared = sharedControl();
  if (shared == nullptr) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    munmap(shared, sizeof(RunControl));
    return false;
  }
#ifdef F_SETPIPE_SZ
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // fewer turns for the chart bars; the default will do
#endif
  // Nothing buffered may be written twice, once by each process.
  errors.flush();
  std::fflush(nullptr);
  const pid_t window = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    munmap(shared, sizeof(RunControl));
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    runInChild(args, errors, fds[1], shared, window);
  }
  close(fds[1]);
  impl.shared = shared;
  watcher.shareControl(shared);
  const int fd = fds[0];
  impl.waiting = std::thread([&impl, &watcher, &errors, fd, child] {
    const bool ended = relayMessages(fd, watcher);
    close(fd);  // a run still writing reports now gets an error instead of waiting
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    impl.exitCode = exitCodeOf(status);
    if (!ended) {
      const std::string message = endedUnexpectedly(status);
      errors << "plant: " << message << "\n";
      watcher.failed(message);
      if (impl.exitCode == 0) impl.exitCode = 1;
    }
  });
  return true;
}
#endif

}  // namespace

BackgroundRun::BackgroundRun(const std::vector<std::string>& args, std::ostream& errors,
                             PlantWatcher& watcher)
    : impl_(std::make_unique<BackgroundRunImpl>()) {
#ifndef _WIN32
  if (startProcess(*impl_, args, errors, watcher)) return;
#endif
  BackgroundRunImpl& impl = *impl_;
  impl.waiting = std::thread(
      [&impl, args, &errors, &watcher] { impl.exitCode = runPlant(args, errors, &watcher); });
}

BackgroundRun::~BackgroundRun() { wait(); }

int BackgroundRun::wait() {
  if (impl_->waiting.joinable()) impl_->waiting.join();
  return impl_->exitCode;
}

}  // namespace simulator
