// Speed of an experiment: every combination of 3 of a cell's 8 legal part types (56), 10
// replications of 10,000 parts each (560 runs), simulated in-process on one thread and on every
// core, against starting the stand-in `plant` once per run as a user would otherwise do (input
// files written per combination, the results file read back after each run).
//
// Figures: runs per second on one core and on all cores, the speed-up (goal: at least 0.8 x the
// number of cores), the whole program's time, and the time of the 560 `plant` runs against the
// experiment's (goal: at least 10 x faster). The machine's load average is printed with them,
// since other work on the machine shares its cores.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "experiment/experiment_program.h"
#include "experiment_plant.h"
#include "simulator/input_files.h"

extern char** environ;

namespace {

struct Figures {
  double oneCore = 0, allCores = 0, program = 0, plant = 0;  // seconds
  std::size_t runs = 0;
} figures;

using benchplant::kParts;
using benchplant::kReplications;
using benchplant::Setup;

Setup& setup() {
  static Setup instance;
  return instance;
}

void runAll(benchmark::State& state, int threads, double* seconds) {
  Setup& s = setup();
  const std::atomic<bool> never{false};
  // The best of the rounds: the machine is shared, and the least disturbed round shows the
  // experiment's own speed.
  *seconds = 0;
  for (auto _ : state) {
    std::size_t done = 0;
    const auto start = std::chrono::steady_clock::now();
    experiment::runReplications(
        s.inputs, s.runs, threads, never,
        [&](const experiment::PlannedRun&, const experiment::RunFigures&) { ++done; });
    const double round =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (*seconds == 0 || round < *seconds) *seconds = round;
    if (done != s.runs.size()) state.SkipWithError("not every run finished");
  }
  figures.runs = s.runs.size();
  state.counters["runs/s"] = benchmark::Counter(static_cast<double>(s.runs.size()) / *seconds);
}

void BM_ExperimentOneCore(benchmark::State& state) { runAll(state, 1, &figures.oneCore); }
void BM_ExperimentAllCores(benchmark::State& state) {
  runAll(state, static_cast<int>(std::thread::hardware_concurrency()), &figures.allCores);
}

// The whole program: the database read, the input files and the run store written, the 560 runs
// and the three result documents.
void BM_ExperimentProgram(benchmark::State& state) {
  Setup& s = setup();
  int round = 0;
  for (auto _ : state) {
    const std::string out = s.dir.path().toStdString() + "/program" + std::to_string(round++);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    const auto start = std::chrono::steady_clock::now();
    const int code = experiment::runExperiment(
        {"--database", s.database, "--cell", "1", "--types", "3", "--parts", kParts,
         "--replications", std::to_string(kReplications), "--out", out},
        quiet, stderr);
    figures.program =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fclose(quiet);
    if (code != 0) state.SkipWithError("the experiment failed");
  }
  state.counters["runs/s"] =
      benchmark::Counter(static_cast<double>(s.runs.size()) / figures.program);
}

// Starting `plant` once per run: the combination's files written into a folder, then per run
// the program started with PLANT_SEED, waited for, and its results file read back.
void BM_PlantOncePerRun(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t c = 0; c < s.scenarios.size(); ++c) {
      const experiment::Scenario& scenario = s.scenarios[c];
      const std::string folder = s.dir.path().toStdString() + "/plant/" + scenario.name + "/";
      std::filesystem::create_directories(folder);
      for (std::size_t k = 0; k < scenario.plantStateFiles.size(); ++k) {
        std::ofstream(folder + simulator::plantStateFileName(static_cast<int>(k) + 1),
                      std::ios::binary)
            << scenario.plantStateFiles[k];
        std::ofstream(folder + simulator::processPlanFileName(static_cast<int>(k) + 1),
                      std::ios::binary)
            << scenario.processPlanFiles[k];
      }
      // Without its window: the cheapest way plant can run, so the comparison flatters it.
      std::vector<std::string> args = {OSTREVAN_PLANT, "--no-window", folder};
      args.insert(args.end(), scenario.arguments.begin(), scenario.arguments.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      for (int i = 1; i <= kReplications; ++i) {
        std::vector<std::string> env = {"PLANT_SEED=" +
                                        std::to_string(experiment::replicationSeed(1, i))};
        for (char** e = environ; *e; ++e) {
          if (std::string(*e).rfind("PLANT_SEED=", 0) != 0) env.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          state.SkipWithError("plant failed");
          return;
        }
        std::ifstream results(folder + "plantresults.json");
        std::stringstream text;
        text << results.rdbuf();
        benchmark::DoNotOptimize(text.str().size());
      }
    }
    figures.plant = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["runs/s"] = benchmark::Counter(static_cast<double>(s.runs.size()) / figures.plant);
}

BENCHMARK(BM_ExperimentOneCore)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExperimentAllCores)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExperimentProgram)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlantOncePerRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const std::string loadBefore = benchplant::loadAverage();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const unsigned cores = std::thread::hardware_concurrency();
  if (figures.oneCore > 0 && figures.allCores > 0) {
    const double speedUp = figures.oneCore / figures.allCores;
    std::printf(
        "\n%zu runs of %s parts (56 combinations x %d replications); load average before: %s, "
        "after: %s\n",
        figures.runs, kParts, kReplications, loadBefore.c_str(), benchplant::loadAverage().c_str());
    std::printf("one core:  %.1f runs/s (best of 3 rounds)\n",
                static_cast<double>(figures.runs) / figures.oneCore);
    std::printf("%u cores: %.1f runs/s (best of 5 rounds), speed-up %.2f (goal %.1f = 0.8 x %u)\n",
                cores, static_cast<double>(figures.runs) / figures.allCores, speedUp, 0.8 * cores,
                cores);
  }
  if (figures.program > 0 && figures.plant > 0) {
    std::printf(
        "whole program on %u cores: %.2f s; plant started once per run: %.2f s; %.1f x faster "
        "(goal 10)\n",
        cores, figures.program, figures.plant, figures.plant / figures.program);
  }
  return 0;
}
