/*
 * Reduces the runs of each combination to means and intervals, then orders the combinations by one
 * of them. `summarise` handles one combination at a time; `rank` needs all the summaries together,
 * since each is compared with the best. An undefined mean is carried as NaN, which `rank` places
 * last and never marks as best.
 */
#include "experiment/ranking.h"

#include <algorithm>
#include <cmath>

namespace experiment {

const char* measureName(Measure measure) {
  switch (measure) {
    case Measure::kThroughput:
      return "throughput";
    case Measure::kMakespan:
      return "makespan";
    case Measure::kFlow:
      return "flow";
  }
  return "";
}

const char* measureTitle(Measure measure) {
  return measure == Measure::kFlow ? "mean flow time" : measureName(measure);
}

bool higherIsBetter(Measure measure) { return measure == Measure::kThroughput; }

const Interval& Summary::of(Measure measure) const {
  switch (measure) {
    case Measure::kThroughput:
      return throughput;
    case Measure::kMakespan:
      return makespan;
    case Measure::kFlow:
      return flow;
  }
  return throughput;
}

Summary summarise(std::size_t scenario, const std::vector<RunFigures>& runs) {
  Summary summary;
  summary.scenario = scenario;
  std::vector<double> throughput, makespan, flow;
  std::size_t machines = 0;
  for (const RunFigures& run : runs) {
    if (!run.ok()) {
      // The increment returns the old count, so only the first failed run sets the reason.
      if (summary.failedRuns++ == 0) summary.failure = run.failure;
      continue;
    }
    ++summary.runs;
    throughput.push_back(run.throughput());
    makespan.push_back(run.makespan);
    flow.push_back(run.meanFlowTime());
    machines = std::max(machines, run.workingTime.size());
  }
  summary.throughput = meanInterval(throughput);
  summary.makespan = meanInterval(makespan);
  summary.flow = meanInterval(flow);
  for (std::size_t m = 1; m <= machines; ++m) {
    std::vector<double> values;
    for (const RunFigures& run : runs) {
      // A run with fewer machines is left out of that machine's mean, not counted as zero.
      if (run.ok() && m <= run.workingTime.size())
        values.push_back(run.utilisation(static_cast<int>(m)));
    }
    const double mean = meanInterval(values).mean;
    summary.utilisation.push_back(mean);
    // A bottleneck of 0 lets the first finite mean in, even a mean of 0. On a tie the lower
    // machine number stays.
    if (std::isfinite(mean) && (summary.bottleneck == 0 || mean > summary.bottleneckUtilisation)) {
      summary.bottleneck = static_cast<int>(m);
      summary.bottleneckUtilisation = mean;
    }
  }
  return summary;
}

void rank(std::vector<Summary>& summaries, Measure measure) {
  const bool higher = higherIsBetter(measure);
  std::stable_sort(summaries.begin(), summaries.end(), [&](const Summary& a, const Summary& b) {
    const double x = a.of(measure).mean;
    const double y = b.of(measure).mean;
    // NaN compares false with everything, which would break the ordering the sort relies on, so it
    // is handled first.
    if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
    return higher ? x > y : x < y;
  });
  const Summary* best = nullptr;
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    Summary& summary = summaries[i];
    summary.rank = static_cast<int>(i) + 1;
    // Both marks are cleared so that the same summaries can be ranked again by another measure.
    summary.best = false;
    summary.indistinguishable = false;
    const Interval& interval = summary.of(measure);
    if (std::isnan(interval.mean)) continue;
    if (!best) {
      summary.best = true;
      best = &summary;
      continue;
    }
    const Interval& top = best->of(measure);
    // An interval that cannot be formed says nothing against the combination.
    if (!interval.defined() || !top.defined()) {
      summary.indistinguishable = true;
      continue;
    }
    // Two intervals overlap when each starts no later than the other ends. Against a best of 10 to
    // 12, 8 to 10.5 overlaps, while 7 to 9 does not because 10 is above 9. Touching ends count as
    // overlap.
    summary.indistinguishable = interval.low() <= top.high() && top.low() <= interval.high();
  }
}

}  // namespace experiment
