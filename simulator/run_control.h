// What a caller on another thread may see of a run while it goes on, and how it stops one.
//
// The simulation stores its count of finished parts and its clock after every part that leaves,
// and looks at the stop request once per instant of simulated time; all three are relaxed
// atomics, so a run that nobody watches pays a plain store and load. A watcher reads them as
// often as it likes (a window about 20 times a second) without ever holding up the run.
#pragma once

#include <atomic>
#include <cstdint>

namespace simulator {

struct RunControl {
  std::atomic<std::int64_t> finished{0};  // parts that have left the cell so far
  std::atomic<double> time{0};            // the simulated time at which the last one left
  std::atomic<bool> stop{false};          // set by the watcher: end the run at the next instant

  void requestStop() { stop.store(true, std::memory_order_relaxed); }
};

}  // namespace simulator
