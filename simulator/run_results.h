// What a simulation run measured. Everything here has a size independent of the number of
// parts: statistics are kept as running sums, and the Gantt chart holds a window of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "simulator/gantt_overview.h"

namespace simulator {

struct PartTypeResult {
  std::int64_t finished = 0;
  double totalFlowTime = 0;  // sum over finished parts of (exit time - release time)
  double maxFlowTime = 0;
  double meanFlowTime() const {
    return finished ? totalFlowTime / static_cast<double>(finished) : 0;
  }
};

struct MachineResult {
  double workingTime = 0;  // time spent on steps, without repairs
  double repairTime = 0;   // time broken down
  std::int64_t breakdowns = 0;
  std::int64_t stepsDone = 0;
};

// One bar of the Gantt chart: a machine working on a part of a type, or under repair.
struct GanttSegment {
  int machine;   // 1-based
  int partType;  // 1-based; 0 for a repair
  double start;
  double end;
};

// The bars of a chart that holds more of the run than the SVG file's, for a window to draw.
struct GanttBars {
  // Bars that start before `end`: the first `inRoom` of them in the memory the run was given for
  // them (RunSettings::detailRoom), the rest here.
  std::vector<GanttSegment> bars;
  std::size_t inRoom = 0;
  double end = 0;
  bool wholeRun = true;
};

struct RunResults {
  std::int64_t parts = 0;                 // parts that went through the cell
  double makespan = 0;                    // time the last part left
  std::int64_t events = 0;                // events handled, for speed figures
  std::vector<PartTypeResult> partTypes;  // index k-1 for part type k
  std::vector<MachineResult> machines;    // index i-1 for machine i
  std::vector<GanttSegment> gantt;        // bars that start before ganttEnd
  double ganttEnd = 0;                    // the chart covers [0, ganttEnd]
  bool ganttWholeRun = true;              // false when the chart is a window of the run
  bool stopped = false;                   // ended on request before every part was through
  GanttBars detail;                       // when asked for
  GanttOverview overview;                 // the whole run, when asked for

  // Rates need a run that took time: when every part finished at time 0 (all times zero)
  // they are not defined, and are NaN rather than a made-up figure.
  double throughput() const {
    return makespan > 0 ? static_cast<double>(parts) / makespan : kUndefined;
  }
  double utilisation(int machine) const {
    return makespan > 0 ? machines[machine - 1].workingTime / makespan : kUndefined;
  }
  static constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace simulator
