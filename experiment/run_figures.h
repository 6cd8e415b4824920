// What one run of the experiment measured, kept whole so that every figure of the reports can
// be worked out again from it: a run read back from the run store gives the same reports as the
// run itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/run_results.h"

namespace experiment {

struct RunFigures {
  std::string failure;     // empty when the run was simulated; else why the simulator refused it
  std::int64_t parts = 0;  // parts that went through the cell
  double makespan = 0;     // time the last part left
  std::vector<std::int64_t> finished;    // per part type (index k - 1): parts finished
  std::vector<double> totalFlowTime;     // per part type: sum of the flow times of its parts
  std::vector<double> workingTime;       // per machine (index i - 1): time spent on steps
  std::vector<double> repairTime;        // per machine: time broken down
  std::vector<std::int64_t> breakdowns;  // per machine

  bool ok() const { return failure.empty(); }
  // As `plant` reports them: parts per unit of time, and working time over makespan (NaN when
  // the run took no time).
  double throughput() const;
  double utilisation(int machine) const;    // machine from 1: working time over makespan
  double repairShare(int machine) const;    // time under repair over makespan (0 without data)
  double meanFlowTime() const;              // over every part of the run
  double meanFlowTime(int partType) const;  // part type from 1, as `plant` gives it
};

RunFigures figuresOf(const simulator::RunResults& results);
RunFigures failedRun(std::string reason);

}  // namespace experiment
