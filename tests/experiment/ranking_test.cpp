// Ranking by each measure, and which combinations are not distinguishable from the best.
#include <gtest/gtest.h>

#include <cmath>

#include "experiment/ranking.h"

namespace experiment {
namespace {

// Derives the other two measures from the throughput so that a higher throughput means a shorter
// makespan and flow: a mean of 0.25 gives a makespan of 4000 and a flow of 4. A NaN half-width
// carries over to all three intervals.
Summary withThroughput(std::size_t scenario, double mean, double halfWidth) {
  Summary s;
  s.scenario = scenario;
  s.runs = 10;
  s.throughput = Interval{10, mean, halfWidth};
  s.makespan = Interval{10, 1000 / mean, halfWidth * 1000};
  s.flow = Interval{10, 1 / mean, halfWidth};
  return s;
}

TEST(Rank, ThroughputHighestFirstAndOverlappingIntervalsMarked) {
  std::vector<Summary> all = {
      withThroughput(0, 0.30, 0.01),    // 0.29..0.31: overlaps the best
      withThroughput(1, 0.33, 0.015),   // best: 0.315..0.345
      withThroughput(2, 0.25, 0.02),    // 0.23..0.27: worse
      withThroughput(3, 0.305, 0.01)};  // 0.295..0.315: touches the best's low end
  rank(all, Measure::kThroughput);
  ASSERT_EQ(all.size(), 4u);
  // Scenario 3 reaches up to 0.315, the low end of the best one's interval, and is marked.
  // Scenario 0 ends at 0.31, below that, and is not. The best itself does not carry the mark.
  const std::size_t order[] = {1, 3, 0, 2};
  const bool tie[] = {false, true, false, false};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i].scenario, order[i]);
    EXPECT_EQ(all[i].rank, static_cast<int>(i) + 1);
    EXPECT_EQ(all[i].best, i == 0);
    EXPECT_EQ(all[i].indistinguishable, tie[i]) << "rank " << i + 1;
  }
}

TEST(Rank, MakespanAndFlowShortestFirst) {
  for (Measure m : {Measure::kMakespan, Measure::kFlow}) {
    std::vector<Summary> all = {withThroughput(0, 0.2, 0), withThroughput(1, 0.4, 0),
                                withThroughput(2, 0.3, 0)};
    // The throughputs 0.2, 0.4 and 0.3 become makespans of 5000, 2500 and about 3333, so scenario
    // 1 comes first and scenario 0 last; the flows have the same order.
    rank(all, m);
    EXPECT_EQ(all[0].scenario, 1u) << measureName(m);
    EXPECT_EQ(all[2].scenario, 0u) << measureName(m);
  }
}

TEST(Rank, CombinationsWithoutFiguresComeLastAndWithoutIntervalsAreNotDistinguished) {
  Summary failed;
  failed.scenario = 0;
  // A NaN compares false with every number, so plain sorting by the mean would not put this
  // combination in a definite place.
  failed.throughput = Interval{0, std::nan(""), std::nan("")};
  Summary single = withThroughput(2, 0.1, std::nan(""));  // one run: no interval
  std::vector<Summary> all = {failed, withThroughput(1, 0.5, 0), single};
  rank(all, Measure::kThroughput);
  EXPECT_EQ(all[0].scenario, 1u);
  EXPECT_TRUE(all[0].best);
  EXPECT_EQ(all[1].scenario, 2u);
  // Without a half-width nothing shows that 0.1 really differs from 0.5, so the mark is set
  // however far apart the means are.
  EXPECT_TRUE(all[1].indistinguishable);
  EXPECT_EQ(all[2].scenario, 0u);
  EXPECT_FALSE(all[2].best || all[2].indistinguishable);
}

TEST(Summarise, CountsFailedRunsApartAndFindsTheBottleneck) {
  RunFigures a;
  a.parts = 100;
  a.makespan = 200;
  a.finished = {100};
  a.totalFlowTime = {1000};
  a.workingTime = {50, 180, 20};
  a.breakdowns = {0, 0, 0};
  RunFigures b = a;
  b.makespan = 250;
  b.workingTime = {60, 200, 30};
  const Summary s = summarise(7, {a, failedRun("argument 5 (RATE1...): the rate is empty"), b});
  EXPECT_EQ(s.runs, 2);
  EXPECT_EQ(s.failedRuns, 1);
  EXPECT_EQ(s.failure, "argument 5 (RATE1...): the rate is empty");
  EXPECT_DOUBLE_EQ(s.makespan.mean, 225);
  // The mean is taken over each run's own ratio, 100/200 and 100/250, which gives 0.45; all parts
  // over all time would give 200/450, about 0.444. The failed run between them counts in neither.
  EXPECT_DOUBLE_EQ(s.throughput.mean, (0.5 + 0.4) / 2);
  EXPECT_DOUBLE_EQ(s.flow.mean, 10);
  // Machines are numbered from 1 here: the second works 180 of 200 and 200 of 250, which is 0.9
  // and 0.8, the highest share in both runs.
  EXPECT_EQ(s.bottleneck, 2);
  EXPECT_DOUBLE_EQ(s.bottleneckUtilisation, (0.9 + 0.8) / 2);
}

}  // namespace
}  // namespace experiment
