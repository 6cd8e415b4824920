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

// A combination whose throughput in replication replications[i] was values[i].
Summary withReplications(std::size_t scenario, const std::vector<double>& values,
                         const std::vector<int>& replications) {
  Summary s;
  s.scenario = scenario;
  s.runs = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    s.replications.push_back({replications[i], values[i], 1 / values[i], 1 / values[i]});
  s.throughput = meanInterval(values);
  s.makespan = meanInterval(values);
  s.flow = s.makespan;
  return s;
}

// Six combinations with figures and one without: five comparisons with the best, so each
// interval is at 1 - 0.05 / 5 = 99 %, with t = 5.841 for 3 degrees of freedom (the published
// table's two-sided 0.01 column). Worked out by hand:
//   best A 10, 12, 11, 13 (mean 11.5)
//   B 9, 11.5, 10, 12: differences -1, -0.5, -1, -1, mean -0.875, standard deviation 0.25,
//     half-width 5.841 x 0.25 / 2 = 0.730: -1.605 to -0.145, worse. Their own 95 % intervals
//     (11.5 +- 2.05 and 10.625 +- 1.99) overlap widely: only the pairing shows it.
//   C 10.5, 11, 10.6, 12.9: differences 0.5, -1, -0.4, -0.1, mean -0.25, standard deviation
//     sqrt(0.39), half-width 1.824: holds 0, not distinguishable.
//   D, E, F: A less 5, 6, 7 in every replication: zero-width differences, worse.
TEST(Rank, ComparesWithTheBestReplicationByReplicationWithBonferroniOverTheOthers) {
  const std::vector<int> inOrder = {1, 2, 3, 4};
  const std::vector<double> a = {10, 12, 11, 13};
  std::vector<Summary> all = {
      withReplications(1, {12, 10, 11.5, 9}, {4, 3, 2, 1}),  // B, given in another order
      withReplications(0, a, inOrder),
      withReplications(2, {10.5, 11, 10.6, 12.9}, inOrder),
      withReplications(3, {5, 7, 6, 8}, inOrder),
      withReplications(4, {4, 6, 5, 7}, inOrder),
      withReplications(5, {3, 5, 4, 6}, inOrder)};
  Summary failed;
  failed.scenario = 6;
  failed.throughput = Interval{0, std::nan(""), std::nan("")};
  all.insert(all.begin() + 2, failed);
  EXPECT_EQ(comparisonsWithBest(all, Measure::kThroughput), 5u);
  rank(all, Measure::kThroughput);

  const std::size_t order[] = {0, 2, 1, 3, 4, 5, 6};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(all[i].scenario, order[i]) << "rank " << i + 1;
  EXPECT_TRUE(all[0].best);
  EXPECT_FALSE(all[0].compared);
  const struct {
    std::size_t at;
    double mean, low, high;
    bool tie;
  } expected[] = {{1, -0.25, -0.25 - 5.841 * std::sqrt(0.39) / 2, -0.25 + 5.841 * std::sqrt(0.39) / 2, true},
                  {2, -0.875, -1.605, -0.145, false},
                  {3, -5, -5, -5, false}};
  for (const auto& row : expected) {
    const Summary& s = all[row.at];
    SCOPED_TRACE(s.scenario);
    EXPECT_TRUE(s.compared);
    EXPECT_DOUBLE_EQ(s.confidence, 0.99);
    EXPECT_NEAR(s.difference.mean, row.mean, 1e-12);
    EXPECT_NEAR(s.difference.low(), row.low, 1e-3);
    EXPECT_NEAR(s.difference.high(), row.high, 1e-3);
    EXPECT_EQ(s.indistinguishable, row.tie);
  }
  EXPECT_FALSE(all[6].compared || all[6].indistinguishable || all[6].best);
}

TEST(Rank, OneReplicationIsNotComparedAndClaimsNoInterval) {
  std::vector<Summary> all = {withReplications(0, {3}, {1}), withReplications(1, {4}, {1})};
  rank(all, Measure::kThroughput);
  EXPECT_TRUE(all[0].best);
  EXPECT_EQ(all[0].scenario, 1u);
  EXPECT_FALSE(all[1].compared);
  EXPECT_FALSE(all[1].difference.defined());
  EXPECT_FALSE(all[0].throughput.defined());
}

TEST(StudentT, BonferroniQuantilesMatchThePublishedTable) {
  // Two-sided 99 % and 98 %: the table's 0.005 and 0.01 columns.
  EXPECT_NEAR(studentT(3, bonferroniConfidence(5)), 5.841, 5e-4);
  EXPECT_NEAR(studentT(9, bonferroniConfidence(5)), 3.250, 5e-4);
  EXPECT_NEAR(studentT(4, 0.98), 3.747, 5e-4);
  EXPECT_DOUBLE_EQ(bonferroniConfidence(1), 0.95);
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
  EXPECT_DOUBLE_EQ(s.throughput.mean, (0.5 + 0.4) / 2);
  EXPECT_DOUBLE_EQ(s.flow.mean, 10);
  EXPECT_EQ(s.bottleneck, 2);
  EXPECT_DOUBLE_EQ(s.bottleneckShare.busy(), (0.9 + 0.8) / 2);
}

// Machine 2 works most, but machine 3 is under repair long enough to be the busiest. The cell
// is machines 3, 2 and 9; machine 1 is outside it and machine 9 in no run.
TEST(Summarise, BusyShareIsWorkingPlusUnderRepairOverTheCellsMachinesOnly) {
  RunFigures run;
  run.parts = 100;
  run.makespan = 200;
  run.finished = {100};
  run.totalFlowTime = {1000};
  run.workingTime = {190, 150, 120};
  run.repairTime = {0, 10, 70};
  run.breakdowns = {0, 1, 4};
  const Summary s = summarise(0, {run, run}, {1, 2}, {3, 2, 9});
  ASSERT_EQ(s.machines.size(), 3u);
  const struct {
    int machine;
    double working, repair;
  } expected[] = {{3, 0.6, 0.35}, {2, 0.75, 0.05}, {9, 0, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s.machines[i].machine, expected[i].machine);
    EXPECT_DOUBLE_EQ(s.machines[i].working, expected[i].working);
    EXPECT_DOUBLE_EQ(s.machines[i].repair, expected[i].repair);
  }
  EXPECT_EQ(s.bottleneck, 3);
  EXPECT_DOUBLE_EQ(s.bottleneckShare.busy(), 0.95);
}

}  // namespace
}  // namespace experiment
