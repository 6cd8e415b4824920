// Selecting the best combination with as few runs as the differences allow: the fully
// sequential procedure KN of Kim and Nelson (2001) for common random numbers.
//
// Every combination gets a first stage of n0 replications; the variances of the pairwise
// differences over that stage set, for each pair, how far behind a combination may fall before
// it is out. Then one replication at a time goes to each combination still in contention, and a
// combination whose mean falls behind another's by more than the pair's allowance (which
// shrinks as replications accrue) is eliminated, until one remains. With probability at least
// `confidence` it is the best, or within `indifference` of the best (when observations are
// normal; common random numbers keep the pairwise variances small, which is where the saving
// comes from).
//
// The procedure knows nothing of simulation: it asks a sampler for the runs it wants, a stage
// at a time, so that the runs of a stage can go at once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace experiment {

struct SelectionSettings {
  int firstStage = 10;       // n0, at least 2
  double indifference = 0;   // δ > 0, in the measure's unit
  double confidence = 0.95;  // 1 - α, above 0.5 and below 1
  bool higherIsBetter = true;
  int mostReplications = 100000;  // a combination never gets more than this
};

// (combination, replication from 1) pairs of one stage.
using SelectionRuns = std::vector<std::pair<std::size_t, int>>;
// The observations of the stage's runs, in order; NaN for a run that failed (its combination
// leaves the contest). Fewer values than runs: the experiment was stopped.
using SelectionSampler = std::function<std::vector<double>(const SelectionRuns& runs)>;

struct SelectionSummary {
  SelectionSettings settings;
  std::optional<std::size_t> selected;  // none when every combination failed, or stopped
  bool stopped = false;
  std::vector<int> replications;  // per combination: the replications it got
  std::size_t runs = 0;           // runs spent
  // The runs a fixed design spends to give every combination as many replications as the
  // selected one got (the most any got).
  std::size_t fixedDesignRuns = 0;
  double h2 = 0;  // the procedure's constant h²
};

// The constant h² = (n0 - 1) [(2α / (k - 1))^(-2 / (n0 - 1)) - 1] for k combinations.
double knConstant(std::size_t combinations, int firstStage, double confidence);

SelectionSummary selectBest(std::size_t combinations, const SelectionSettings& settings,
                            const SelectionSampler& sample);

}  // namespace experiment
