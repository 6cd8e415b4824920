// The run a window watches, going on beside the window from the moment it is made.
//
// Where the system can fork, the run goes on in a process of its own: a copy of this one, made
// before the window system is reached. A window's start-up and drawing change the process's
// memory mappings many times, and every change interrupts each thread of the process to flush
// its address cache; a run on a thread beside them took about a tenth longer than alone, one in a
// process of its own takes a few milliseconds longer, at its start. The run's reports come back
// over a pipe (watcher_messages.h) and its progress counters and stop request lie in memory both
// processes share, so the window reads and stops it as it would a run on a thread. Where the
// system cannot fork, or the pipe or the shared memory cannot be had, the run goes on a thread.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "simulator/plant_watcher.h"

namespace simulator {

struct BackgroundRunImpl;  // how it goes on: a process or a thread

class BackgroundRun {
 public:
  // Starts runPlant(args, errors, ...) reporting to `watcher`, whose calls then come from a
  // thread of this process's; `watcher` must outlive the run (wait, or this object).
  BackgroundRun(const std::vector<std::string>& args, std::ostream& errors, PlantWatcher& watcher);
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  ~BackgroundRun();  // waits for the run

  // Waits for the run to end and gives its exit code, as runPlant gives it. A run that ends
  // without saying how (its process killed) is reported to the watcher as failed, and gives
  // 128 and the signal's number.
  int wait();

 private:
  std::unique_ptr<BackgroundRunImpl> impl_;
};

}  // namespace simulator
