/*
 * Runs a contest: a first stage for every combination, then one more replication at a time for
 * those still in. The stage helper asks the sampler for runs and books the results, and screening
 * then compares running sums over equal numbers of replications. Values are stored with a sign
 * that makes larger better throughout. Once there is a combination to run, each exit passes
 * through done, which works out the fixed design's cost.
 */
#include "experiment/selection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace experiment {

// Needs at least two combinations and a first stage of at least 2, or it divides by zero. With k =
// 2, n0 = 3 and confidence 0.95: 0.1 to the power -1 is 10, eta is 4.5 and the result is 18.
double knConstant(std::size_t combinations, int firstStage, double confidence) {
  const double alpha = 1 - confidence;
  const double k = static_cast<double>(combinations);
  const double n0 = firstStage;
  const double eta = 0.5 * (std::pow(2 * alpha / (k - 1), -2 / (n0 - 1)) - 1);
  return 2 * eta * (n0 - 1);
}

SelectionSummary selectBest(std::size_t combinations, const SelectionSettings& settings,
                            const SelectionSampler& sample) {
  SelectionSummary summary;
  summary.settings = settings;
  const auto done = [&] {
    const int most = *std::max_element(summary.replications.begin(), summary.replications.end());
    summary.fixedDesignRuns = combinations * static_cast<std::size_t>(most);
    return summary;
  };
  summary.replications.assign(combinations, 0);
  if (combinations == 0) return summary;
  const double sign = settings.higherIsBetter ? 1 : -1;
  std::vector<std::vector<double>> seen(combinations);  // per combination, by replication
  std::vector<bool> alive(combinations, true);

  // Runs the stage; false when the experiment was stopped.
  const auto stage = [&](const SelectionRuns& runs) {
    const std::vector<double> values = sample(runs);
    summary.runs += values.size();
    // Walks the values, not the runs, because a stopped sampler returns fewer; those it did return
    // are still counted.
    for (std::size_t j = 0; j < values.size(); ++j) {
      const std::size_t c = runs[j].first;
      summary.replications[c] = runs[j].second;
      if (std::isnan(values[j])) alive[c] = false;
      seen[c].push_back(sign * values[j]);
    }
    return values.size() == runs.size();
  };

  const int n0 = settings.firstStage;
  SelectionRuns first;
  // Replication by replication, so a stop part way leaves the combinations at most one replication
  // apart.
  for (int i = 1; i <= n0; ++i)
    for (std::size_t c = 0; c < combinations; ++c) first.emplace_back(c, i);
  if (!stage(first)) {
    summary.stopped = true;
    return done();
  }

  // The first stage's variances of the pairwise differences.
  std::vector<std::vector<double>> variance(combinations, std::vector<double>(combinations, 0));
  for (std::size_t a = 0; a < combinations; ++a) {
    for (std::size_t b = a + 1; b < combinations; ++b) {
      if (!alive[a] || !alive[b]) continue;
      double mean = 0;
      // Both values come from the same replication, so an effect that common random numbers give
      // both cancels out.
      for (int j = 0; j < n0; ++j) mean += seen[a][j] - seen[b][j];
      mean /= n0;
      double squares = 0;
      for (int j = 0; j < n0; ++j) {
        const double d = seen[a][j] - seen[b][j] - mean;
        squares += d * d;
      }
      variance[a][b] = variance[b][a] = squares / (n0 - 1);
    }
  }
  const std::size_t contenders =
      static_cast<std::size_t>(std::count(alive.begin(), alive.end(), true));
  // Combinations that failed in the first stage do not count, and a lone contender has no pair to
  // need the constant.
  summary.h2 = contenders > 1 ? knConstant(contenders, n0, settings.confidence) : 0;
  const double delta = settings.indifference;

  std::vector<double> sum(combinations, 0);
  for (std::size_t c = 0; c < combinations; ++c)
    for (double v : seen[c]) sum[c] += v;
  for (int r = n0;; ++r) {
    // Screening: each against every other still in, on the means after r replications.
    const std::vector<bool> before = alive;
    // Compares against the state before this round, so the outcome does not depend on the order of
    // the loop.
    for (std::size_t i = 0; i < combinations; ++i) {
      if (!before[i]) continue;
      for (std::size_t l = 0; l < combinations && alive[i]; ++l) {
        if (l == i || !before[l]) continue;
        // With h2 = 18, variance 4 and delta 2 the limit is 18 replications: the allowance is 5 at
        // r = 3, 1 at r = 9 and 0 from r = 18.
        const double allowance =
            std::max(0.0, delta / (2 * r) * (summary.h2 * variance[i][l] / (delta * delta) - r));
        if (sum[i] / r < sum[l] / r - allowance) alive[i] = false;
      }
    }
    std::vector<std::size_t> left;
    for (std::size_t c = 0; c < combinations; ++c)
      if (alive[c]) left.push_back(c);
    // Past every pair's allowance the procedure is a comparison of means; equal means (runs
    // without randomness) end it there too, with the first of them.
    bool allowancesGone = true;
    for (std::size_t a : left)
      for (std::size_t b : left)
        if (a != b && summary.h2 * variance[a][b] / (delta * delta) > r) allowancesGone = false;
    if (left.size() <= 1 || allowancesGone || r >= settings.mostReplications) {
      if (!left.empty()) {
        // max_element returns the first of equal sums, so the lower index wins a tie.
        summary.selected =
            *std::max_element(left.begin(), left.end(),
                              [&](std::size_t a, std::size_t b) { return sum[a] < sum[b]; });
      }
      return done();
    }
    SelectionRuns next;
    for (std::size_t c : left) next.emplace_back(c, r + 1);
    if (!stage(next)) {
      summary.stopped = true;
      return done();
    }
    // A combination that failed in this stage is already out, so its NaN stays out of the sums.
    for (std::size_t c : left) {
      if (alive[c]) sum[c] += seen[c].back();
    }
  }
}

}  // namespace experiment
