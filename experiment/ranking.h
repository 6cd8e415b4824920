// The combinations of an experiment summarised over their runs and ranked by one measure.
//
// Each figure (throughput, makespan, mean flow time) gets its mean and 95 % Student-t interval
// over the combination's simulated runs. The ranking orders the combinations by the chosen
// measure's mean, best first (highest throughput, shortest makespan, shortest flow time).
//
// Replication i of every combination ran with the same random numbers, so the comparison with
// the best is paired: per replication the difference of the combination's figure from the
// best's, and the Student-t interval of those differences. Comparing K combinations with the
// best makes K - 1 comparisons at once; each interval is widened by Bonferroni's correction
// (confidence 1 - 0.05 / (K - 1)) so that all of them together hold with 95 % confidence. A
// combination whose interval holds 0 is not distinguishable from the best. Fewer than two
// replications that both ran give no interval: such a combination is not compared, and counts
// as not distinguishable, since nothing shows it worse.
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
// "parts per unit of time" for throughput, "units of time" for the others.
const char* measureUnit(Measure measure);
bool higherIsBetter(Measure measure);

// How busy one machine of the cell was, as shares of the makespan, mean over the runs.
struct MachineShare {
  int machine = 0;       // MACHINE_ID
  double working = 0;    // on steps
  double repair = 0;     // broken down
  double busy() const { return working + repair; }
};

// One replication's figures, kept for the paired comparison.
struct ReplicationFigures {
  int replication = 0;
  double throughput = 0;
  double makespan = 0;
  double flow = 0;
  double of(Measure measure) const;
};

struct Summary {
  std::size_t scenario = 0;  // index into the experiment's scenarios
  int runs = 0;              // simulated runs
  int failedRuns = 0;        // runs the simulator refused
  std::string failure;       // the first refusal's reason, when there was one
  Interval throughput;
  Interval makespan;
  Interval flow;                        // mean flow time of a part
  std::vector<MachineShare> machines;   // the cell's machines, in the cell's order
  std::vector<ReplicationFigures> replications;  // the simulated runs, by replication
  int bottleneck = 0;  // MACHINE_ID of the machine with the highest busy share; 0 without runs
  MachineShare bottleneckShare;
  int rank = 0;  // 1 for the best; combinations without figures come last
  bool best = false;
  // Paired comparison with the best (not set on the best): the interval of this combination's
  // figure minus the best's over the replications both ran, at `confidence`.
  bool compared = false;  // at least two paired replications
  Interval difference;
  double confidence = 0;
  bool indistinguishable = false;  // its difference's interval holds 0, or it was not compared

  const Interval& of(Measure measure) const;
};

// The summary of one combination's runs (in any order; failed ones are counted apart).
// `replications` numbers the runs (1, 2, ... when empty); `cellMachines` lists the machines
// whose shares are kept (every machine of the runs, numbered from 1, when empty). A machine
// the runs do not hold is kept with shares of 0.
Summary summarise(std::size_t scenario, const std::vector<RunFigures>& runs,
                  const std::vector<int>& replications = {},
                  const std::vector<int>& cellMachines = {});

// Orders `summaries` best first by `measure` and sets rank, best and the paired comparison.
// Combinations with equal means keep their given order.
void rank(std::vector<Summary>& summaries, Measure measure);

// The number of comparisons with the best: the combinations with figures, less the best.
std::size_t comparisonsWithBest(const std::vector<Summary>& summaries, Measure measure);

// The confidence of each of `comparisons` intervals so that together they hold with 95 %.
double bonferroniConfidence(std::size_t comparisons);

}  // namespace experiment
