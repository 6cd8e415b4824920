// `plant`'s window in a process of its own, beside the run in the process the caller started.
//
// A window's start-up and drawing change its process's memory mappings many times, and every
// change interrupts each thread of the process to flush its address cache, so a run on a thread
// beside them is slowed (bench/plant_window_compare.sh measures what the window costs a run).
// So the window goes in a copy of the process, made before the window system is reached, and the
// run stays where it was started and goes on as a run without a window does, from the first
// moment. Its reports cross a pipe (watcher_messages.h); its progress counters and stop request
// lie in memory both processes share, so the window reads and stops it as it would a run on a
// thread.
//
// The run's process waits for the window to be done with the run (closed by the user, or closing
// by itself at the run's end) and then ends with the run's exit code, without waiting for the
// window's process to be taken apart. The window's process ends as soon as it is done. Should the
// run's process end without reporting its end (killed), the window says so, and ends once closed.
// Should the window's process go first (it could not reach a display, or it was killed), the run
// goes on without it.
#pragma once

#include <functional>
#include <memory>

#include "simulator/plant_watcher.h"
#include "simulator/window/window_watcher.h"

namespace simulator {

// The window's side, in the window's process.
class WindowSide {
 public:
  explicit WindowSide(int doneFd) : doneFd_(doneFd) {}
  // Fed from the run's process by a thread of this one.
  WindowWatcher& watcher() { return watcher_; }
  // Tells the run's process that the window is done with the run, and ends this process at once:
  // what a window leaves is memory and its connection to the display, which the system takes back.
  [[noreturn]] void done();

 private:
  int doneFd_;
  WindowWatcher watcher_;
};

class WindowProcess {
 public:
  // Starts the window's process, which calls `window` and then ends as done() ends it; null
  // (and nothing started) where the system cannot fork, or the pipes or shared memory cannot be
  // had. Call it while this process has a single thread.
  static std::unique_ptr<WindowProcess> start(const std::function<void(WindowSide&)>& window);
  WindowProcess(const WindowProcess&) = delete;
  WindowProcess& operator=(const WindowProcess&) = delete;
  ~WindowProcess();

  // For the run: its reports go to the window, its counters are the ones the window reads.
  PlantWatcher& watcher() { return *watcher_; }
  // Waits until the window is done with the run, or its process has ended.
  void waitForWindow();

 private:
  struct Parts;
  explicit WindowProcess(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
  PlantWatcher* watcher_;
};

}  // namespace simulator
