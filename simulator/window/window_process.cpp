#include "simulator/window/window_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "simulator/prefaulted_memory.h"
#include "simulator/window/watcher_messages.h"

namespace simulator {

// The progress counters must work across processes as they do across threads.
static_assert(std::atomic<std::int64_t>::is_always_lock_free &&
              std::atomic<double>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

namespace {

// What the window says of a run whose process ended before it reported its end. The window's
// process is not the run's parent, so it cannot learn how the run's process ended.
constexpr const char* kEndedUnexpectedly =
    "the simulation ended unexpectedly before it reported its results: its process was ended "
    "from outside or failed. The log in the run's folder shows how far it got.";

// Room for the chart bars a watched run keeps, and the few a full chart still takes.
constexpr std::size_t kRoomBars = kWatchedDetailBars + 64;
constexpr std::size_t kRoomBytes = kRoomBars * sizeof(GanttSegment);

void* sharedMemory(std::size_t bytes) {
  void* memory =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

void closeBoth(const int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

// The window's process: relays the run's reports to the window's watcher on a thread and shows
// the window; never returns.
[[noreturn]] void windowProcess(int reportsFd, int doneFd, RunControl* shared,
                                std::span<const GanttSegment> room,
                                const std::function<void(WindowSide&)>& window) {
  // The run's pages of chart bars are this process's to read too: found now, while the run goes
  // on, they need not be found one by one when the bars are taken at its end.
  const PrefaultedMemory roomReady(const_cast<GanttSegment*>(room.data()), room.size_bytes());
  WindowSide side(doneFd);
  side.watcher().shareControl(shared);
  std::thread relay([&side, reportsFd, room] {
    if (!relayMessages(reportsFd, side.watcher(), room)) {
      std::cerr << "plant: " << kEndedUnexpectedly << "\n";
      side.watcher().failed(kEndedUnexpectedly);
    }
  });
  relay.detach();  // ended with the process
  window(side);
  side.done();
}

}  // namespace

void WindowSide::done() {
  const char done = 1;
  while (write(doneFd_, &done, 1) < 0 && errno == EINTR) {
  }
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(0);
}

struct WindowProcess::Parts {
  RunControl* shared = nullptr;  // in memory shared with the window's process
  GanttSegment* room = nullptr;  // the chart bars, in memory shared too
  int reportsFd = -1;            // the run's reports go out here
  int doneFd = -1;               // the window says here that it is done (or ends)
  std::optional<SendingWatcher> sender;

  ~Parts() {
    if (reportsFd >= 0) close(reportsFd);
    if (doneFd >= 0) close(doneFd);
    if (shared != nullptr) munmap(shared, sizeof(RunControl));
    if (room != nullptr) munmap(room, kRoomBytes);
  }
};

WindowProcess::WindowProcess(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)), watcher_(&*parts_->sender) {}

WindowProcess::~WindowProcess() = default;

std::unique_ptr<WindowProcess> WindowProcess::start(
    const std::function<void(WindowSide&)>& window) {
  auto parts = std::make_unique<Parts>();
  void* control = sharedMemory(sizeof(RunControl));
  if (control == nullptr) return nullptr;
  parts->shared = new (control) RunControl;
  parts->room = static_cast<GanttSegment*>(sharedMemory(kRoomBytes));
  if (parts->room == nullptr) return nullptr;
  int reports[2];
  int done[2];
  if (pipe2(reports, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(done, O_CLOEXEC) != 0) {
    closeBoth(reports);
    return nullptr;
  }
#ifdef F_SETPIPE_SZ
  fcntl(reports[1], F_SETPIPE_SZ, 1 << 20);  // fewer turns for the chart bars; the default will do
#endif
  // Nothing buffered may be written twice, once by each process.
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    closeBoth(reports);
    closeBoth(done);
    return nullptr;
  }
  if (child == 0) {
    close(reports[1]);  // so that the run's process ending ends the reports
    close(done[0]);
    windowProcess(reports[0], done[1], parts->shared, {parts->room, kRoomBars}, window);
  }
  close(reports[0]);  // so that a window gone makes the reports fail instead of wait
  close(done[1]);     // so that a window gone ends the waiting for it
  parts->reportsFd = reports[1];
  parts->doneFd = done[0];
  parts->sender.emplace(reports[1], std::span<GanttSegment>(parts->room, kRoomBars));
  parts->sender->shareControl(parts->shared);
  return std::unique_ptr<WindowProcess>(new WindowProcess(std::move(parts)));
}

void WindowProcess::waitForWindow() {
  if (parts_->doneFd < 0) return;
  char done = 0;
  while (read(parts_->doneFd, &done, 1) < 0 && errno == EINTR) {
  }
  close(parts_->doneFd);
  parts_->doneFd = -1;
}

}  // namespace simulator
