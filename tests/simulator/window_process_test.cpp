// The window in a process of its own, beside the run: it learns what a watcher of the same run on
// a thread learns, to the last chart bar; it stops the run when asked; it reports a run whose
// process is killed as failed; a window gone first leaves the run to finish.
//
// The window's side runs in the forked process; its checks end that process with a failure
// exit code, which the test then reads.
#include "simulator/window/window_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "simulator/plant_folder.h"
#include "simulator/programs.h"
#include "simulator/window/window_watcher.h"

#include <sys/wait.h>
#include <unistd.h>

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

// Waits until the run has reported its end; false after 20 s.
bool waitForEnd(const WindowWatcher& watcher) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const RunPhase phase = watcher.state().phase;
    if (phase == RunPhase::Finished || phase == RunPhase::Failed ||
        phase == RunPhase::NothingToSimulate)
      return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Ends a forked process of the test's, with 1 where its checks failed.
[[noreturn]] void endChecks() {
  std::fflush(nullptr);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

// The exit status of the test's one child process.
int childStatus() {
  int status = 0;
  while (waitpid(-1, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

struct BesideWindow {
  int exitCode = -1;    // the run's, in this process
  int windowExit = -1;  // the window's process's, 1 where its checks failed
  std::string errors;
};

// `args` run here with `window` looking at them from its own process.
BesideWindow runBesideWindow(const std::vector<std::string>& args,
                             const std::function<void(WindowWatcher&)>& window) {
  BesideWindow result;
  auto process = WindowProcess::start([&](WindowSide& side) {
    window(side.watcher());
    // As a window closed stops the run: also one whose checks gave up early.
    side.watcher().control().requestStop();
    endChecks();
  });
  if (process == nullptr) {
    ADD_FAILURE() << "no window process";
    return result;
  }
  std::ostringstream errors;
  result.exitCode = runPlant(args, errors, &process->watcher());
  process->waitForWindow();
  result.errors = errors.str();
  const int status = childStatus();
  result.windowExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TEST(WindowProcess, LearnsWhatAWatcherOfTheSameRunOnAThreadLearns) {
  testing::PlantFolder folder;
  writeTwoTypes(folder);
  // Long enough that the chart bars stop within the run and the summary's stretches double.
  const std::vector<std::string> args{folder.dir(), "2", "3", "200000", "0.01", "", "0,05"};
  WindowWatcher onThread;
  std::ostringstream threadErrors;
  ASSERT_EQ(runPlant(args, threadErrors, &onThread), 0);
  const RunState expected = onThread.state();
  ASSERT_FALSE(expected.results->detail.wholeRun);

  const BesideWindow run = runBesideWindow(args, [&](WindowWatcher& watcher) {
    ASSERT_TRUE(waitForEnd(watcher));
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
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.windowExit, 0) << "the window's checks failed (see above)";
  EXPECT_EQ(run.errors, threadErrors.str());
}

TEST(WindowProcess, ShowsWhyARunCannotBeSimulated) {
  testing::PlantFolder folder;
  writeTwoTypes(folder);
  const BesideWindow run =
      runBesideWindow({folder.dir(), "2", "3", "10", "0", "x", "0"}, [](WindowWatcher& watcher) {
        ASSERT_TRUE(waitForEnd(watcher));
        const RunState state = watcher.state();
        EXPECT_EQ(state.phase, RunPhase::Failed);
        EXPECT_NE(state.message.find("argument 6"), std::string::npos) << state.message;
      });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.windowExit, 0) << "the window's checks failed (see above)";
}

// A run of a billion parts, which goes on until it is stopped or killed.
std::vector<std::string> endlessRun(const testing::PlantFolder& folder) {
  writeTwoTypes(folder);
  return {folder.dir(), "2", "3", "1000000000", "0", "0", "0"};
}

TEST(WindowProcess, StopsTheRunWhenAskedAndShowsTheRunSoFar) {
  testing::PlantFolder folder;
  const BesideWindow run = runBesideWindow(endlessRun(folder), [](WindowWatcher& watcher) {
    ASSERT_TRUE(waitForParts(watcher, 1000));
    watcher.control().requestStop();
    ASSERT_TRUE(waitForEnd(watcher));
    const RunState state = watcher.state();
    ASSERT_EQ(state.phase, RunPhase::Finished);
    EXPECT_TRUE(state.results->stopped);
    EXPECT_GE(state.results->parts, 1000);
    EXPECT_LT(state.results->parts, 1000000000);
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.windowExit, 0) << "the window's checks failed (see above)";
  EXPECT_NE(folder.read("plantresults.json").find("\"stopped\": true"), std::string::npos);
}

TEST(WindowProcess, AWindowGoneFirstLeavesTheRunToFinish) {
  testing::PlantFolder folder;
  writeTwoTypes(folder);
  auto process = WindowProcess::start([](WindowSide&) { _exit(0); });
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(WEXITSTATUS(childStatus()), 0);
  // Every report now meets a pipe without a reader, which must not end this process.
  std::ostringstream errors;
  EXPECT_EQ(runPlant({folder.dir(), "2", "3", "200000", "0", "0", "0"}, errors,
                     &process->watcher()),
            0);
  process->waitForWindow();
  EXPECT_TRUE(folder.has("plantresults.json"));
}

// The caller sees the run's process killed; the window, which outlives it, says what happened.
TEST(WindowProcess, AKilledRunIsShownAsFailed) {
  testing::PlantFolder folder;
  const std::vector<std::string> args = endlessRun(folder);
  int seen[2];
  ASSERT_EQ(pipe(seen), 0);
  const pid_t run = fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    close(seen[0]);
    auto process = WindowProcess::start([&](WindowSide& side) {
      WindowWatcher& watcher = side.watcher();
      std::string told = waitForParts(watcher, 1000) ? "running\n" : "not running\n";
      if (write(seen[1], told.data(), told.size()) < 0) _exit(1);
      waitForEnd(watcher);
      const RunState state = watcher.state();
      told = (state.phase == RunPhase::Failed ? "failed: " : "not failed: ") + state.message;
      if (write(seen[1], told.data(), told.size()) < 0) _exit(1);
      _exit(0);
    });
    if (process == nullptr) _exit(2);
    close(seen[1]);
    std::ostringstream errors;
    runPlant(args, errors, &process->watcher());
    _exit(3);
  }
  close(seen[1]);
  std::string told;
  char c = 0;
  while (told.find('\n') == std::string::npos && read(seen[0], &c, 1) == 1) told += c;
  // Killed whatever the window saw: a run of a billion parts would go on for minutes.
  ASSERT_EQ(kill(run, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_EQ(told, "running\n");
  told.clear();
  while (read(seen[0], &c, 1) == 1) told += c;
  close(seen[0]);
  EXPECT_EQ(told.rfind("failed: the simulation ended unexpectedly before it reported its results", 0),
            0u)
      << told;
  EXPECT_NE(told.find("The log in the run's folder shows how far it got."), std::string::npos);
}

}  // namespace
}  // namespace simulator
