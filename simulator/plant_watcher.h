// What an onlooker (the run's window) learns of a `plant` run as it goes, and how it stops it.
//
// runPlant calls these on its own thread, in this order: started, then usingFolder once the
// folder is known to exist, then exactly one of failed, nothingToSimulate or simulating followed by
// simulated and finished (or simulated and failed, when a result cannot be written). Progress while simulating is in
// `control()`, for the onlooker to read when it likes; the calls themselves come a few times per
// run, never per part.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "simulator/run_control.h"
#include "simulator/run_preparation.h"
#include "simulator/run_results.h"

namespace simulator {

// What a watched run keeps for the watcher's chart: every bar of a run of some ten thousand
// parts (about 5 MB at most), and the whole run in stretches, a few per pixel of a
// screen-wide chart.
inline constexpr std::size_t kWatchedDetailBars = 200000;
inline constexpr std::size_t kWatchedOverviewStretches = 4096;

class PlantWatcher {
 public:
  PlantWatcher() = default;
  PlantWatcher(const PlantWatcher&) = delete;
  PlantWatcher& operator=(const PlantWatcher&) = delete;
  virtual ~PlantWatcher() = default;

  // The command line as one text.
  virtual void started(const std::string& commandLine) = 0;
  // The run's folder (the local path, ending in a separator), which also receives the log;
  // `busy`: an earlier run holds it, and this one waits for that to finish.
  virtual void usingFolder(const std::string& folder, bool busy) = 0;
  // The run cannot be simulated, or its results cannot be written: the message says why and
  // where (the file and the number's position, or the argument).
  virtual void failed(const std::string& message) = 0;
  virtual void nothingToSimulate(const std::string& reason) = 0;
  // The input files are read; the simulation of `run.description.parts` parts begins.
  virtual void simulating(const PreparedRun& run) = 0;
  // The simulation has ended with `results`; the result files are written next. For a watcher
  // that takes its time over the results (another process's), while the files are written.
  virtual void simulated(const RunResults& results) { (void)results; }
  // The result files are written (their full paths, in `folder`). The results are handed over,
  // not copied: a watched run's chart bars are megabytes.
  virtual void finished(RunResults&& results, double seconds, const std::string& folder,
                        const std::vector<std::string>& written) = 0;

  // Memory for the watched run's chart bars (RunSettings::detailRoom), where the watcher reads
  // them without their being handed over; none by default.
  virtual std::span<GanttSegment> detailRoom() { return {}; }

  // The run's progress counters and stop request: the watcher's own, or counters in memory that
  // the run's process and the watcher's share, when the watcher is in a process of its own.
  RunControl& control() { return *control_; }
  void shareControl(RunControl* shared) { control_ = shared; }

 private:
  RunControl own_;
  RunControl* control_ = &own_;
};

}  // namespace simulator
