// A watched run's reports, carried from the run's process to the window's over a pipe.
//
// The run's process watches its run with a SendingWatcher: each call it gets becomes one message
// on the pipe. The window's process reads them with relayMessages, which makes the same calls,
// in the same order, on the window's watcher. The window's process is a fork of the run's, the
// same program, so plain structures cross as their bytes; the chart bars (megabytes) go straight
// from their vectors into the pipe and out of it into the new ones.
#pragma once

#include <span>

#include "simulator/plant_watcher.h"

namespace simulator {

class SendingWatcher final : public PlantWatcher {
 public:
  // Writes to `fd`, which stays the caller's. Once a write fails (the window's process is gone),
  // the rest is not sent: the run goes on and writes its files all the same.
  // The chart bars go to `room` as the run makes them, memory the window's process maps too;
  // only their number is sent.
  explicit SendingWatcher(int fd, std::span<GanttSegment> room = {}) : fd_(fd), room_(room) {}

  void started(const std::string& commandLine) override;
  void usingFolder(const std::string& folder, bool busy) override;
  void failed(const std::string& message) override;
  void nothingToSimulate(const std::string& reason) override;
  // Sends what a watcher can show of it: the input files and the run's description (the cell
  // stays with the run).
  void simulating(const PreparedRun& run) override;
  // Sends the results here, so that the window's process takes them in while the files are
  // written; finished then sends what remains.
  void simulated(const RunResults& results) override;
  void finished(RunResults&& results, double seconds, const std::string& folder,
                const std::vector<std::string>& written) override;
  std::span<GanttSegment> detailRoom() override { return room_; }

 private:
  int fd_;
  std::span<GanttSegment> room_;
  bool broken_ = false;
};

// Reads messages from `fd` until its end and makes each call on `watcher`; `room` is the sender's.
// Returns whether the run's last report came (failed, nothingToSimulate or finished); without
// it the run ended before it could say how (or a message was cut short, which ends the reading
// too).
bool relayMessages(int fd, PlantWatcher& watcher, std::span<const GanttSegment> room = {});

}  // namespace simulator
