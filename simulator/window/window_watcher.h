// The window's side of a `plant` run: what the run's thread reports, kept for the window's
// thread to pick up. Plain C++: the run's thread never touches Qt.
//
// The run calls the watcher a few times (started, input read, finished, ...); each call
// replaces the state under a lock and counts up `version`. The window looks at `version` and at
// the run's progress counters (RunControl) on a timer, and copies the state only when the
// version has moved, so the run is never held up by the window and the window never waits
// for the run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "simulator/plant_watcher.h"

namespace simulator {

enum class RunPhase { Starting, Waiting, Simulating, Finished, Failed, NothingToSimulate };

struct RunState {
  RunPhase phase = RunPhase::Starting;
  std::string commandLine;
  std::string folder;                   // the local folder, once known
  std::string message;                  // why it failed, or why there is nothing to simulate
  std::vector<std::string> inputFiles;  // read before the simulation began
  RunDescription description;
  std::optional<std::chrono::steady_clock::time_point> simulationStart;
  std::shared_ptr<const RunResults> results;  // once finished (shared: it holds the charts' bars)
  double seconds = 0;                         // the simulation's duration
  std::vector<std::string> written;           // result files, full paths
};

class WindowWatcher final : public PlantWatcher {
 public:
  void started(const std::string& commandLine) override;
  void usingFolder(const std::string& folder, bool busy) override;
  void failed(const std::string& message) override;
  void nothingToSimulate(const std::string& reason) override;
  void simulating(const PreparedRun& run) override;
  void finished(RunResults&& results, double seconds, const std::string& folder,
                const std::vector<std::string>& written) override;

  std::uint64_t version() const { return version_.load(std::memory_order_acquire); }
  RunState state() const;

  // Called on the run's thread after each change, so that the window need not wait for its
  // next look to see the run end; it must only post a note to the window's thread. Changes
  // before it is set are seen at the window's first look.
  void setOnChange(std::function<void()> onChange);

 private:
  template <class Change>
  void update(Change change);

  mutable std::mutex mutex_;
  RunState state_;
  std::atomic<std::uint64_t> version_{0};
  std::function<void()> onChange_;  // guarded by mutex_
};

}  // namespace simulator
