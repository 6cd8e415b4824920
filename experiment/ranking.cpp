/*
 * Condenses the runs of each combination into a Summary, then orders the summaries by one measure.
 * summarise() looks at one combination alone and leaves rank, best and the comparison at their
 * defaults. rank() fills those in, so it needs the summaries of all combinations first: it reads
 * their means and, for the paired comparison, their figures per replication. A NaN mean marks a
 * combination without figures, which sorts last and is neither best nor compared. rank() resets
 * the fields it sets, so the same summaries can be ranked again by another measure.
 */
#include "experiment/ranking.h"

#include <algorithm>
#include <cmath>
#include <map>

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

const char* measureUnit(Measure measure) {
  return measure == Measure::kThroughput ? "parts per unit of time" : "units of time";
}

bool higherIsBetter(Measure measure) { return measure == Measure::kThroughput; }

double ReplicationFigures::of(Measure measure) const {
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

double bonferroniConfidence(std::size_t comparisons) {
  // Zero comparisons count as one, which avoids dividing by 0 and gives 0.95; five comparisons
  // give 1 - 0.05 / 5 = 0.99 each.
  return 1 - 0.05 / static_cast<double>(std::max<std::size_t>(comparisons, 1));
}

std::size_t comparisonsWithBest(const std::vector<Summary>& summaries, Measure measure) {
  std::size_t withFigures = 0;
  for (const Summary& s : summaries) withFigures += std::isnan(s.of(measure).mean) ? 0 : 1;
  // The sizes are unsigned, so taking 1 from a count of 0 would wrap to a huge number. Means of 4,
  // NaN and 6 give 1.
  return withFigures > 1 ? withFigures - 1 : 0;
}

Summary summarise(std::size_t scenario, const std::vector<RunFigures>& runs,
                  const std::vector<int>& replications, const std::vector<int>& cellMachines) {
  Summary summary;
  summary.scenario = scenario;
  std::vector<double> throughput, makespan, flow;
  std::size_t highest = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const RunFigures& run = runs[r];
    if (!run.ok()) {
      if (summary.failedRuns++ == 0) summary.failure = run.failure;
      continue;
    }
    ++summary.runs;
    throughput.push_back(run.throughput());
    makespan.push_back(run.makespan);
    flow.push_back(run.meanFlowTime());
    // Runs beyond the end of `replications` are numbered by position: with {4, 7} and three runs,
    // the third gets 3.
    const int replication = r < replications.size() ? replications[r] : static_cast<int>(r) + 1;
    summary.replications.push_back(
        ReplicationFigures{replication, throughput.back(), makespan.back(), flow.back()});
    highest = std::max(highest, run.workingTime.size());
  }
  summary.throughput = meanInterval(throughput);
  summary.makespan = meanInterval(makespan);
  summary.flow = meanInterval(flow);
  std::vector<int> machines = cellMachines;
  if (machines.empty()) {
    for (std::size_t m = 1; m <= highest; ++m) machines.push_back(static_cast<int>(m));
  }
  for (int m : machines) {
    std::vector<double> working, repair;
    for (const RunFigures& run : runs) {
      if (!run.ok()) continue;
      // utilisation() does not check its index, so the range is tested here. A successful run
      // without the machine counts as 0 instead of being left out: shares of 0.6 and none average
      // 0.3.
      const bool held = m >= 1 && static_cast<std::size_t>(m) <= run.workingTime.size();
      working.push_back(held ? run.utilisation(m) : 0.0);
      repair.push_back(held ? run.repairShare(m) : 0.0);
    }
    MachineShare share{m, meanInterval(working).mean, meanInterval(repair).mean};
    summary.machines.push_back(share);
    // The first finite share is taken even when it is 0; a later one must exceed it, so a tie
    // keeps the machine listed first.
    if (std::isfinite(share.busy()) &&
        (summary.bottleneck == 0 || share.busy() > summary.bottleneckShare.busy())) {
      summary.bottleneck = m;
      summary.bottleneckShare = share;
    }
  }
  return summary;
}

namespace {

// The combination's figure minus the best's, per replication both ran.
std::vector<double> pairedDifferences(const Summary& summary, const Summary& best,
                                      Measure measure) {
  // Matched by number, not position, because failed runs leave gaps: replications 1, 2, 4 of the
  // best and 2, 3, 4 of another pair up at 2 and 4.
  std::map<int, double> top;
  for (const ReplicationFigures& r : best.replications) top[r.replication] = r.of(measure);
  std::vector<double> differences;
  for (const ReplicationFigures& r : summary.replications) {
    const auto it = top.find(r.replication);
    if (it != top.end()) differences.push_back(r.of(measure) - it->second);
  }
  return differences;
}

}  // namespace

void rank(std::vector<Summary>& summaries, Measure measure) {
  const bool higher = higherIsBetter(measure);
  std::stable_sort(summaries.begin(), summaries.end(), [&](const Summary& a, const Summary& b) {
    const double x = a.of(measure).mean;
    const double y = b.of(measure).mean;
    // Comparing with NaN is always false, which would break the strict weak ordering
    // std::stable_sort requires. Here a number precedes NaN, and two NaNs are equivalent.
    if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
    return higher ? x > y : x < y;
  });
  const double confidence = bonferroniConfidence(comparisonsWithBest(summaries, measure));
  const Summary* best = nullptr;
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    Summary& summary = summaries[i];
    summary.rank = static_cast<int>(i) + 1;
    summary.best = false;
    summary.compared = false;
    summary.indistinguishable = false;
    summary.difference = Interval{};
    summary.confidence = 0;
    if (std::isnan(summary.of(measure).mean)) continue;
    if (!best) {
      summary.best = true;
      best = &summary;
      continue;
    }
    summary.confidence = confidence;
    // Zero is looked for from both sides, so the measure's direction does not matter: -3 to -1 is
    // distinguishable from the best, -2 to 0.5 is not.
    summary.difference = meanInterval(pairedDifferences(summary, *best, measure), confidence);
    summary.compared = summary.difference.defined();
    // Nothing shows a combination that could not be compared worse than the best.
    summary.indistinguishable =
        !summary.compared || (summary.difference.low() <= 0 && summary.difference.high() >= 0);
  }
}

}  // namespace experiment
