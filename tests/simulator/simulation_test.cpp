// The cell simulation: hand-worked runs, breakdown statistics, the Gantt chart's window.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "simulator/input_files.h"
#include "simulator/simulation.h"

namespace simulator {
namespace {

// A cell from (plant-state, process-plan) lines of its part types.
Cell cellOf(int machines, const std::vector<std::pair<std::string, std::string>>& types,
            std::vector<double> rates = {}) {
  Cell cell;
  cell.machines = machines;
  cell.failureRates = rates.empty() ? std::vector<double>(machines, 0.0) : rates;
  for (const auto& [state, plan] : types) {
    auto type = readPartType(state + "\r\n", "state", plan + "\r\n", "plan", machines);
    EXPECT_TRUE(type.ok()) << type.message();
    cell.partTypes.push_back(type.value());
  }
  return cell;
}

struct Departures {
  std::map<std::int64_t, double> left;  // part number -> time it left
};

RunResults run(const Cell& cell, std::int64_t parts, Departures* departures = nullptr, int wip = 0,
               std::uint64_t seed = kDefaultSeed) {
  RunSettings settings;
  settings.parts = parts;
  settings.workInProcess = wip;
  settings.seed = seed;
  if (departures) {
    settings.partLeft = [departures](std::int64_t part, int, double, double left) {
      departures->left[part] = left;
    };
  }
  return simulate(cell, settings);
}

// Two machines. Type 1 may take machine 1 for 4 or machine 2 for 6; type 2 takes machine 1 for
// 2, then machine 2 for 2. Worked by hand with two parts per machine in the cell:
//   t=0   parts 1-4 released. P1 ties between its plans (both machines free) and takes the
//         first: M1, committed until 4. P2 queues on M1 (until 6). P3: M1 could start it at 6,
//         M2 at 0, so it takes M2. P4 queues on M1 (until 8). M1 starts P1, M2 starts P3.
//   t=4   P1 leaves M1 for the exit (10, until 14); M1 starts P2.
//   t=6   P2 joins M2, P3 goes to the exit (until 16); M1 starts P4, M2 starts P2.
//   t=8   P4 joins M2 and starts; P2 goes to the exit (until 18).
//   t=10  P4 goes to the exit (until 20).
//   t=14  P1 leaves; P5 (type 1) is released: M1 and M2 could both start it at 14, so it
//         takes the first plan, M1 until 18, then the exit until 28.
//   t=16  P3 leaves; P6 (type 2) queues on M1 behind P5, runs 18-20, then M2 20-22, exit 32.
const std::vector<std::pair<std::string, std::string>> kChoiceCell = {
    {"10,0,11,1,12,2,99,0", "10,11,4,11,99,10,10,12,6,12,99,10"},
    {"10,0,11,1,12,2,99,0", "10,11,2,11,12,2,12,99,10"},
};

TEST(CellSimulation, MatchesHandWorkedRuns) {
  struct Case {
    const char* name;
    int machines;
    std::vector<std::pair<std::string, std::string>> types;
    std::int64_t parts;
    int wip;
    std::map<std::int64_t, double> left;
  };
  const Case cases[] = {
      // One plan through M1 (5) and M2 (3): parts leave M1 every 5, then take 3 + 10.
      {"flow line",
       2,
       {{"10,0,11,1,12,2,99,0", "10,11,5,11,12,3,12,99,10"}},
       4,
       0,
       {{1, 18}, {2, 23}, {3, 28}, {4, 33}}},
      {"plan choice", 2, kChoiceCell, 6, 0, {{1, 14}, {2, 18}, {3, 16}, {4, 20}, {5, 28}, {6, 32}}},
      // Zero-time steps settle in further rounds of the same instant and never stall.
      {"zero times",
       1,
       {{"10,0,11,1,99,0", "10,11,0,11,99,0"}},
       5,
       2,
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      // One part at a time: each waits for the one before it to leave.
      {"one at a time",
       1,
       {{"10,0,11,1,99,0", "10,11,3,11,99,10"}},
       3,
       1,
       {{1, 13}, {2, 26}, {3, 39}}},
  };
  for (const Case& c : cases) {
    Departures departures;
    const RunResults results = run(cellOf(c.machines, c.types), c.parts, &departures, c.wip);
    EXPECT_EQ(departures.left, c.left) << c.name;
    EXPECT_EQ(results.parts, c.parts) << c.name;
    EXPECT_EQ(results.makespan, c.left.rbegin()->second) << c.name;
  }
}

TEST(CellSimulation, SumsUpFlowTimesAndMachineWork) {
  const RunResults results = run(cellOf(2, kChoiceCell), 6);
  // Type 1: parts 1, 3, 5 flow 14, 16, 14; type 2: parts 2, 4, 6 flow 18, 20, 16.
  ASSERT_EQ(results.partTypes.size(), 2u);
  EXPECT_EQ(results.partTypes[0].finished, 3);
  EXPECT_DOUBLE_EQ(results.partTypes[0].meanFlowTime(), 44.0 / 3);
  EXPECT_EQ(results.partTypes[0].maxFlowTime, 16);
  EXPECT_DOUBLE_EQ(results.partTypes[1].meanFlowTime(), 18);
  EXPECT_EQ(results.partTypes[1].maxFlowTime, 20);
  EXPECT_EQ(results.machines[0].workingTime, 14);
  EXPECT_EQ(results.machines[0].stepsDone, 5);
  EXPECT_EQ(results.machines[1].workingTime, 12);
  EXPECT_DOUBLE_EQ(results.utilisation(1), 14.0 / 32);
  EXPECT_DOUBLE_EQ(results.throughput(), 6.0 / 32);
  EXPECT_TRUE(results.ganttWholeRun);
  EXPECT_EQ(results.gantt.size(), 9u);  // one bar per step done, no repairs
}

const std::vector<std::pair<std::string, std::string>> kTwoMachineLine = {
    {"10,0,11,1,12,2,99,0", "10,11,10,11,12,5,12,99,10"}};

TEST(CellSimulation, ARunRepeatsExactlyWithItsSeed) {
  const Cell cell = cellOf(2, kTwoMachineLine, {0.02, 0.05});
  const RunResults first = run(cell, 500);
  const RunResults again = run(cell, 500);
  const RunResults other = run(cell, 500, nullptr, 0, kDefaultSeed + 1);
  EXPECT_EQ(first.makespan, again.makespan);
  EXPECT_EQ(first.machines[1].breakdowns, again.machines[1].breakdowns);
  EXPECT_EQ(first.machines[1].repairTime, again.machines[1].repairTime);
  EXPECT_NE(first.makespan, other.makespan);
}

// Breakdowns come at rate RATEi per unit of working time: given the working time, a machine's
// count over a run is Poisson distributed, and the sum over many seeds must lie within a few
// standard deviations of rate x working time. One part at a time leaves the machines idle most
// of the time, which would show if breakdowns were counted on the clock instead.
TEST(CellSimulation, BreakdownsFollowTheFailureRatesOfWorkingTime) {
  const std::vector<double> rates = {0.01, 0.05};
  const Cell cell = cellOf(2, kTwoMachineLine, rates);
  const int seeds = 200;
  const std::int64_t parts = 100;
  std::vector<double> breakdowns(2, 0), repair(2, 0);
  for (int seed = 1; seed <= seeds; ++seed) {
    const RunResults results = run(cell, parts, nullptr, 1, static_cast<std::uint64_t>(seed));
    for (int m = 0; m < 2; ++m) {
      breakdowns[m] += static_cast<double>(results.machines[m].breakdowns);
      repair[m] += results.machines[m].repairTime;
      // Interrupted steps resume: the working time is exactly the steps' time.
      EXPECT_DOUBLE_EQ(results.machines[m].workingTime, parts * (m == 0 ? 10.0 : 5.0));
    }
    // A breakdown splits its step's bar in two and adds a repair bar.
    EXPECT_EQ(results.gantt.size(),
              static_cast<std::size_t>(2 * parts + 2 * (results.machines[0].breakdowns +
                                                        results.machines[1].breakdowns)));
  }
  for (int m = 0; m < 2; ++m) {
    const double expected = rates[m] * seeds * parts * (m == 0 ? 10.0 : 5.0);
    EXPECT_NEAR(breakdowns[m], expected, 4 * std::sqrt(expected)) << "machine " << m + 1;
    // Exponential repairs: mean 10, standard deviation 10 per repair.
    EXPECT_NEAR(repair[m] / breakdowns[m], kDefaultMeanRepairTime,
                4 * kDefaultMeanRepairTime / std::sqrt(breakdowns[m]))
        << "machine " << m + 1;
  }
}

// A part type without steps takes no turn: the others run exactly as they would alone.
TEST(CellSimulation, APartTypeWithoutStepsIsLeftOut) {
  Cell withGap = cellOf(2, kChoiceCell);
  withGap.partTypes.insert(withGap.partTypes.begin() + 1, PartType{});
  const RunResults gap = run(withGap, 40);
  const RunResults alone = run(cellOf(2, kChoiceCell), 40);
  ASSERT_EQ(gap.partTypes.size(), 3u);
  EXPECT_EQ(gap.partTypes[1].finished, 0);
  EXPECT_EQ(gap.parts, 40);
  EXPECT_EQ(gap.makespan, alone.makespan);
  EXPECT_EQ(gap.partTypes[0].finished, alone.partTypes[0].finished);
  EXPECT_EQ(gap.partTypes[2].totalFlowTime, alone.partTypes[1].totalFlowTime);

  Cell empty = withGap;
  empty.partTypes = {PartType{}, PartType{}};
  EXPECT_EQ(run(empty, 40).parts, 0);  // nothing to release, and no endless wait for it
}

// A watcher on another thread sees the parts finished and the clock, and a stop request ends
// the run at the next instant with the figures so far.
TEST(CellSimulation, AStoppedRunKeepsItsFiguresSoFar) {
  const Cell cell = cellOf(2, kTwoMachineLine, {0.02, 0.05});
  RunControl control;
  RunSettings settings;
  settings.parts = 100000;
  settings.control = &control;
  settings.partLeft = [&control](std::int64_t part, int, double, double) {
    if (part == 1000) control.requestStop();
  };
  const RunResults results = simulate(cell, settings);
  EXPECT_TRUE(results.stopped);
  EXPECT_GE(results.parts, 1000);
  EXPECT_LE(results.parts, 1000 + defaultWorkInProcess(2));
  EXPECT_EQ(control.finished.load(), results.parts);
  EXPECT_EQ(control.time.load(), results.makespan);
  EXPECT_LE(results.utilisation(1), 1.0);

  settings.parts = 500;
  settings.partLeft = nullptr;
  RunControl watched;
  settings.control = &watched;
  const RunResults whole = simulate(cell, settings);
  EXPECT_FALSE(whole.stopped);
  EXPECT_EQ(watched.finished.load(), 500);
}

// The whole run's summary holds every machine's working time, repairs and breakdowns, however
// often its stretches had to merge to cover the run.
TEST(CellSimulation, TheSummaryCoversTheWholeRun) {
  const Cell cell = cellOf(2, kTwoMachineLine, {0.02, 0.05});
  RunSettings settings;
  settings.parts = 20000;
  settings.overviewStretches = 64;
  const RunResults results = simulate(cell, settings);
  const GanttOverview& overview = results.overview;
  ASSERT_FALSE(overview.empty());
  EXPECT_GE(overview.width() * 64, results.makespan);
  EXPECT_LT(overview.width() * 32, results.makespan);  // no wider than it needs to be
  for (int m = 1; m <= 2; ++m) {
    double working = 0, repair = 0;
    std::int64_t breakdowns = 0;
    for (std::size_t i = 0; i < overview.count(); ++i) {
      const Stretch stretch = overview.at(m, i);
      // A step counts where it ends, a repair where it begins: at most one of each spills over.
      EXPECT_LE(stretch.working, overview.width() + 10) << m << " " << i;
      working += stretch.working;
      repair += stretch.repair;
      breakdowns += stretch.breakdowns;
    }
    const MachineResult& machine = results.machines[m - 1];
    EXPECT_NEAR(working, machine.workingTime, 1e-9 * machine.workingTime) << m;
    EXPECT_NEAR(repair, machine.repairTime, 1e-9 * machine.repairTime) << m;
    EXPECT_EQ(breakdowns, machine.breakdowns) << m;
  }
  EXPECT_TRUE(run(cell, 10).overview.empty());  // asked for by a watcher only
}

TEST(CellSimulation, TheGanttChartKeepsAWindowOfALongRun) {
  const Cell cell = cellOf(2, kTwoMachineLine, {0.02, 0.05});
  RunSettings settings;
  settings.parts = 20000;
  settings.ganttBars = 300;
  const RunResults results = simulate(cell, settings);
  EXPECT_FALSE(results.ganttWholeRun);
  EXPECT_LT(results.ganttEnd, results.makespan);
  EXPECT_GE(results.gantt.size(), 300u);
  EXPECT_LE(results.gantt.size(), 300u + 2 * 2);  // bars under way when the window closed
  for (const GanttSegment& bar : results.gantt) EXPECT_LT(bar.start, results.ganttEnd);
}

}  // namespace
}  // namespace simulator
