// The run a window watches, beside the window: run in a process of its own, it reports what the
// same run on a thread reports, to the last chart bar; it stops when asked; one whose process is
// killed is reported as failed, with the signal.
#include "simulator/window/background_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "simulator/plant_folder.h"
#include "simulator/programs.h"
#include "simulator/window/window_watcher.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace simulator {
namespace {

void writeTwoTypes(const testing::PlantFolder& folder) {
  folder.writePartType(1, "10,0,11,1,12,2,13,4,99,0", "10,11,5,11,12,7,12,13,3,13,99,10");
  folder.writePartType(2, "10,0,11,1,12,4,13,2,14,4,99,0",
                       "10,11,5,11,12,7,12,99,10,10,13,4,13,14,6,14,99,10");
}

// Waits until the run has finished `parts` parts; false after 20 s.
bool waitForParts(PlantWatcher& watcher, std::int64_t parts) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (watcher.control().finished.load() < parts) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void expectSameBars(const std::vector<GanttSegment>& a, const std::vector<GanttSegment>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].machine, b[i].machine) << i;
    ASSERT_EQ(a[i].partType, b[i].partType) << i;
    ASSERT_EQ(a[i].start, b[i].start) << i;
    ASSERT_EQ(a[i].end, b[i].end) << i;
  }
}

void expectSameResults(const RunResults& a, const RunResults& b) {
  EXPECT_EQ(a.parts, b.parts);
  EXPECT_EQ(a.makespan, b.makespan);
  EXPECT_EQ(a.events, b.events);
  ASSERT_EQ(a.partTypes.size(), b.partTypes.size());
  for (std::size_t k = 0; k < a.partTypes.size(); ++k) {
    EXPECT_EQ(a.partTypes[k].finished, b.partTypes[k].finished);
    EXPECT_EQ(a.partTypes[k].totalFlowTime, b.partTypes[k].totalFlowTime);
    EXPECT_EQ(a.partTypes[k].maxFlowTime, b.partTypes[k].maxFlowTime);
  }
  ASSERT_EQ(a.machines.size(), b.machines.size());
  for (std::size_t m = 0; m < a.machines.size(); ++m) {
    EXPECT_EQ(a.machines[m].workingTime, b.machines[m].workingTime);
    EXPECT_EQ(a.machines[m].repairTime, b.machines[m].repairTime);
    EXPECT_EQ(a.machines[m].breakdowns, b.machines[m].breakdowns);
    EXPECT_EQ(a.machines[m].stepsDone, b.machines[m].stepsDone);
  }
  expectSameBars(a.gantt, b.gantt);
  EXPECT_EQ(a.ganttEnd, b.ganttEnd);
  EXPECT_EQ(a.ganttWholeRun, b.ganttWholeRun);
  EXPECT_EQ(a.stopped, b.stopped);
  expectSameBars(a.detail.bars, b.detail.bars);
  EXPECT_EQ(a.detail.end, b.detail.end);
  EXPECT_EQ(a.detail.wholeRun, b.detail.wholeRun);
  ASSERT_EQ(a.overview.machines(), b.overview.machines());
  ASSERT_EQ(a.overview.count(), b.overview.count());
  EXPECT_EQ(a.overview.width(), b.overview.width());
  EXPECT_EQ(a.overview.next(), b.overview.next());
  for (int m = 1; m <= a.overview.machines(); ++m) {
    for (std::size_t i = 0; i < a.overview.count(); ++i) {
      const Stretch x = a.overview.at(m, i);
      const Stretch y = b.overview.at(m, i);
      ASSERT_EQ(x.working, y.working) << m << " " << i;
      ASSERT_EQ(x.repair, y.repair) << m << " " << i;
      ASSERT_EQ(x.breakdowns, y.breakdowns) << m << " " << i;
    }
  }
}

TEST(BackgroundRun, ReportsWhatTheSameRunOnAThreadReports) {
  testing::PlantFolder folder;
  writeTwoTypes(folder);
  // Long enough that the chart bars stop within the run and the summary's stretches double.
  const std::vector<std::string> args{folder.dir(), "2", "3", "200000", "0.01", "", "0,05"};
  WindowWatcher onThread;
  std::ostringstream threadErrors;
  ASSERT_EQ(runPlant(args, threadErrors, &onThread), 0);
  const RunState expected = onThread.state();
  ASSERT_FALSE(expected.results->detail.wholeRun);

  WindowWatcher watcher;
  std::ostringstream errors;
  BackgroundRun run(args, errors, watcher);
  EXPECT_EQ(run.wait(), 0);
  EXPECT_EQ(errors.str(), threadErrors.str());
  const RunState state = watcher.state();
  EXPECT_EQ(state.phase, RunPhase::Finished);
  EXPECT_EQ(state.commandLine, expected.commandLine);
  EXPECT_EQ(state.folder, expected.folder);
  EXPECT_EQ(state.inputFiles, expected.inputFiles);
  EXPECT_EQ(state.description.parts, 200000);
  EXPECT_EQ(state.description.failureRates, expected.description.failureRates);
  EXPECT_EQ(state.description.machinesWithoutRate, expected.description.machinesWithoutRate);
  EXPECT_EQ(state.description.seed, expected.description.seed);
  EXPECT_EQ(state.written, expected.written);
  EXPECT_EQ(watcher.control().finished.load(), 200000);
  ASSERT_NE(state.results, nullptr);
  expectSameResults(*state.results, *expected.results);
}

TEST(BackgroundRun, ARunThatCannotBeSimulatedSaysWhy) {
  testing::PlantFolder folder;
  writeTwoTypes(folder);
  WindowWatcher watcher;
  std::ostringstream errors;
  BackgroundRun run({folder.dir(), "2", "3", "10", "0", "x", "0"}, errors, watcher);
  EXPECT_EQ(run.wait(), 1);
  const RunState state = watcher.state();
  EXPECT_EQ(state.phase, RunPhase::Failed);
  EXPECT_NE(state.message.find("argument 6"), std::string::npos) << state.message;
}

// A run of a billion parts, going on in the background until it is stopped or killed.
struct EndlessRun {
  EndlessRun() {
    writeTwoTypes(folder);
    run.emplace(std::vector<std::string>{folder.dir(), "2", "3", "1000000000", "0", "0", "0"},
                errors, watcher);
  }
  testing::PlantFolder folder;
  WindowWatcher watcher;
  std::ostringstream errors;
  std::optional<BackgroundRun> run;
};

TEST(BackgroundRun, StopsWhenAskedAndReportsTheRunSoFar) {
  EndlessRun endless;
  ASSERT_TRUE(waitForParts(endless.watcher, 1000));
  endless.watcher.control().requestStop();
  EXPECT_EQ(endless.run->wait(), 0);
  const RunState state = endless.watcher.state();
  ASSERT_EQ(state.phase, RunPhase::Finished);
  EXPECT_TRUE(state.results->stopped);
  EXPECT_GE(state.results->parts, 1000);
  EXPECT_LT(state.results->parts, 1000000000);
  EXPECT_NE(endless.folder.read("plantresults.json").find("\"stopped\": true"), std::string::npos);
}

#ifdef __linux__
TEST(BackgroundRun, ARunWhoseProcessIsKilledIsReportedAsFailed) {
  EndlessRun endless;
  ASSERT_TRUE(waitForParts(endless.watcher, 1000));
  std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
  pid_t child = 0;
  if (!(children >> child)) {
    endless.watcher.control().requestStop();
    endless.run->wait();
    GTEST_SKIP() << "this system does not list a process's children";
  }
  ASSERT_EQ(kill(child, SIGKILL), 0);
  EXPECT_EQ(endless.run->wait(), 128 + SIGKILL);
  const RunState state = endless.watcher.state();
  EXPECT_EQ(state.phase, RunPhase::Failed);
  EXPECT_NE(state.message.find("ended unexpectedly before it reported its results"),
            std::string::npos)
      << state.message;
  EXPECT_NE(state.message.find("signal 9"), std::string::npos) << state.message;
  EXPECT_NE(endless.errors.str().find(state.message), std::string::npos);
}
#endif

}  // namespace
}  // namespace simulator
