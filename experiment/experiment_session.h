// One experiment from its prepared combinations to its ranked results, for both front ends:
// ostrevan-experiment (with a run store in its output folder) and the desktop program's Part
// Mix Experiment window (without one). Both plan, run and rank through these functions, so the
// same arguments give the same results in either.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "experiment/experiment_arguments.h"
#include "experiment/experiment_results.h"
#include "experiment/plant_scenarios.h"
#include "experiment/replication_runner.h"

namespace experiment {

class RunStore;

struct ExperimentSession {
  ExperimentResults results;  // the runs taken from the store already in
  std::vector<PlannedRun> todo;  // the runs still to make, replication by replication
  std::vector<Outcome<SimulatorInput>> inputs;  // per scenario
  std::size_t stored = 0;                       // runs taken from the store
};

// The settings, scenarios and plan of an experiment. `store` may be null: every run is to make.
// The runs' keys name the simulator program of --simulator, so that runs of another simulator
// are never taken for them.
ExperimentSession startSession(const ExperimentArguments& arguments, PlantScenarios plant,
                               const RunStore* store);

// Makes the planned runs in this process on `threads` threads, each finished run added to the
// results and then handed to `finished` (under the runner's lock; may be empty). Stops starting
// runs once `stop` is set. Then finishes the session.
void runSession(ExperimentSession& session, int threads, const std::atomic<bool>& stop,
                const RunFinished& finished);

// Once the runs are in, however they were made: orders each combination's runs by replication,
// notes whether every run is done, and ranks.
void finishSession(ExperimentSession& session);

// The number of threads `jobs` asks for: every core for 0.
int threadsFor(int jobs);

}  // namespace experiment
