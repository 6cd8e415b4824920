// The combinations of an experiment summarised over their runs and ranked by one measure.
//
// Each figure (throughput, makespan, mean flow time) gets its mean and 95 % Student-t interval
// over the combination's simulated runs. The ranking orders the combinations by the chosen
// measure's mean, best first (highest throughput, shortest makespan, shortest flow time). A
// combination whose interval overlaps the best one's is not distinguishable from the best: the
// runs do not show, at that confidence, that it is worse. An interval that cannot be formed (a
// single run) overlaps everything.
#pragma once

#include <string>
#include <vector>

#include "experiment/run_figures.h"
#include "experiment/statistics.h"

namespace experiment {

enum class Measure { kThroughput, kMakespan, kFlow };

// "throughput", "makespan", "flow".
const char* measureName(Measure measure);
// "throughput", "makespan", "mean flow time": for people.
const char* measureTitle(Measure measure);
bool higherIsBetter(Measure measure);

struct Summary {
  std::size_t scenario = 0;  // index into the experiment's scenarios
  int runs = 0;              // simulated runs
  int failedRuns = 0;        // runs the simulator refused
  std::string failure;       // the first refusal's reason, when there was one
  Interval throughput;
  Interval makespan;
  Interval flow;                    // mean flow time of a part
  std::vector<double> utilisation;  // per machine from 1: mean over the runs
  int bottleneck = 0;               // the machine with the highest mean utilisation; 0 without runs
  double bottleneckUtilisation = 0;
  int rank = 0;  // 1 for the best; combinations without figures come last
  bool best = false;
  bool indistinguishable = false;  // its interval overlaps the best one's (never set on the best)

  const Interval& of(Measure measure) const;
};

// The summary of one combination's runs (in any order; failed ones are counted apart).
Summary summarise(std::size_t scenario, const std::vector<RunFigures>& runs);

// Orders `summaries` best first by `measure` and sets rank, best and indistinguishable.
// Combinations with equal means keep their given order.
void rank(std::vector<Summary>& summaries, Measure measure);

}  // namespace experiment
