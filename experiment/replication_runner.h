// Runs the experiment's simulation runs on a pool of threads, in this process.
//
// Each run simulates its scenario's cell with its own seed; runs share nothing but the cells,
// which the simulation only reads, so any number of them can go at once. Finished runs are
// handed to the caller one at a time, in the order they finish.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "experiment/run_figures.h"
#include "experiment/scenario.h"

namespace experiment {

struct PlannedRun {
  std::size_t scenario = 0;  // index into the scenarios
  int replication = 0;       // from 1
  std::uint64_t seed = 0;
  std::string key;  // runKey(scenario, seed)
};

// Called under the runner's lock, so that it may write to shared state without its own.
using RunFinished = std::function<void(const PlannedRun& run, const RunFigures& figures)>;

// Does one run; nothing when it was cut short by the stop request (it is not handed over).
using RunDoer = std::function<std::optional<RunFigures>(const PlannedRun& run)>;

// Runs every run of `runs` with `doRun` on `threads` threads (at least 1). Once `stop` is set no
// further run starts. Returns when every started run is done.
void runEach(const std::vector<PlannedRun>& runs, int threads, const std::atomic<bool>& stop,
             const RunDoer& doRun, const RunFinished& finished);

// Runs every run of `runs` on `threads` threads (at least 1). `inputs` holds, per scenario, what
// the simulator makes of it, or why it refuses it: a refused scenario's runs finish at once as
// failed runs with that reason. Once `stop` is set no further run starts; the runs under way
// finish and are handed over. Returns when every started run is done.
void runReplications(const std::vector<Outcome<SimulatorInput>>& inputs,
                     const std::vector<PlannedRun>& runs, int threads,
                     const std::atomic<bool>& stop, const RunFinished& finished);

// The figures of one run of `input` with `seed`, as `plant` would measure them.
RunFigures simulateRun(const SimulatorInput& input, std::uint64_t seed);

}  // namespace experiment
