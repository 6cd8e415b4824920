// ostrevan-experiment --simulator: what the experiment itself costs per run around the program
// it starts, and how runs of the stand-in `plant` started per run scale over the cores.
//
// Own cost: runs done through the experiment's program runner (a fresh folder standing for
// c:\files, the input files, the start with its environment, waiting, reading and checking the
// results, removing the folder) with a trivial program that only writes a results file, against
// the bare start of the same program (posix_spawn and waitpid, its folder made once). Goal: at
// most 2 x the bare start.
//
// Speed-up: the 56 combinations x 10 replications of 10,000 parts of bench_experiment_part_mix,
// each run started as `plant` through the runner, on one thread and on every core. Goal: at
// least 0.8 x the number of cores. The load average is printed, since other work shares the
// cores.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "experiment/program_runner.h"
#include "experiment_plant.h"

extern char** environ;

namespace {

constexpr int kStarts = 300;

struct Figures {
  double viaRunner = 0, bare = 0;  // seconds per start
  double oneCore = 0, allCores = 0;
  std::size_t runs = 0;
} figures;

benchplant::Setup& setup() {
  static benchplant::Setup instance;
  return instance;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_TrivialProgramThroughTheRunner(benchmark::State& state) {
  benchplant::Setup& s = setup();
  const experiment::SimulatorProgram program{OSTREVAN_TRIVIAL_SIMULATOR,
                                             s.dir.path().toStdString() + "/own-cost", 0, 0};
  const std::atomic<bool> never{false};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kStarts; ++i) {
      const experiment::PlannedRun& run = s.runs[static_cast<std::size_t>(i) % s.runs.size()];
      const auto figures = experiment::runProgram(program, s.scenarios[run.scenario], run, never);
      if (!figures || !figures->ok()) {
        state.SkipWithError(figures ? figures->failure.c_str() : "stopped");
        return;
      }
    }
    const double round = seconds(start) / kStarts;
    if (figures.viaRunner == 0 || round < figures.viaRunner) figures.viaRunner = round;
  }
  state.counters["us/run"] = figures.viaRunner * 1e6;
}

void BM_TrivialProgramBareStart(benchmark::State& state) {
  benchplant::Setup& s = setup();
  std::string folder = s.dir.path().toStdString() + "/bare";
  std::filesystem::create_directories(folder);
  std::string program = OSTREVAN_TRIVIAL_SIMULATOR;
  char* argv[] = {program.data(), folder.data(), nullptr};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kStarts; ++i) {
      pid_t pid = 0;
      int status = 0;
      if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 ||
          waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the trivial program failed");
        return;
      }
    }
    const double round = seconds(start) / kStarts;
    if (figures.bare == 0 || round < figures.bare) figures.bare = round;
  }
  state.counters["us/run"] = figures.bare * 1e6;
}

void plantRuns(benchmark::State& state, int threads, double* best) {
  benchplant::Setup& s = setup();
  ::unsetenv("DISPLAY");  // `plant` as a batch runs it: no window
  ::unsetenv("WAYLAND_DISPLAY");
  const experiment::SimulatorProgram program{OSTREVAN_PLANT, s.dir.path().toStdString() + "/plant",
                                             0, 0};
  const std::atomic<bool> never{false};
  for (auto _ : state) {
    std::atomic<std::size_t> failed{0};
    const auto start = std::chrono::steady_clock::now();
    experiment::runEach(
        s.runs, threads, never,
        [&](const experiment::PlannedRun& run) {
          return experiment::runProgram(program, s.scenarios[run.scenario], run, never);
        },
        [&](const experiment::PlannedRun&, const experiment::RunFigures& f) {
          if (!f.ok()) ++failed;
        });
    const double round = seconds(start);
    if (*best == 0 || round < *best) *best = round;
    if (failed) state.SkipWithError("a plant run failed");
  }
  figures.runs = s.runs.size();
  state.counters["runs/s"] = static_cast<double>(s.runs.size()) / *best;
}

void BM_PlantPerRunOneCore(benchmark::State& state) { plantRuns(state, 1, &figures.oneCore); }
void BM_PlantPerRunAllCores(benchmark::State& state) {
  plantRuns(state, static_cast<int>(std::thread::hardware_concurrency()), &figures.allCores);
}

BENCHMARK(BM_TrivialProgramBareStart)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrivialProgramThroughTheRunner)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlantPerRunOneCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlantPerRunAllCores)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const std::string loadBefore = benchplant::loadAverage();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nload average before: %s, after: %s\n", loadBefore.c_str(),
              benchplant::loadAverage().c_str());
  if (figures.viaRunner > 0 && figures.bare > 0) {
    std::printf(
        "per run: bare start %.0f us, through the runner %.0f us: %.2f x the bare start "
        "(goal at most 2)\n",
        figures.bare * 1e6, figures.viaRunner * 1e6, figures.viaRunner / figures.bare);
  }
  if (figures.oneCore > 0 && figures.allCores > 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf(
        "%zu plant runs of %s parts: one core %.1f runs/s, %u cores %.1f runs/s, speed-up %.2f "
        "(goal %.1f = 0.8 x %u)\n",
        figures.runs, benchplant::kParts, static_cast<double>(figures.runs) / figures.oneCore,
        cores, static_cast<double>(figures.runs) / figures.allCores,
        figures.oneCore / figures.allCores, 0.8 * cores, cores);
  }
  return 0;
}
