/*
 * Plans the runs of an experiment, makes them and passes the results on for ranking. startSession
 * divides the grid of scenarios and replications into runs found in the store and runs to make;
 * runSession makes the latter and adds each to its scenario's list. finishSession then sorts,
 * checks completeness and ranks, so it has to follow the last added run.
 */
#include "experiment/experiment_session.h"

#include <algorithm>
#include <thread>

#include "experiment/replication_seed.h"
#include "experiment/run_store.h"

namespace experiment {

namespace {

ExperimentSettings settingsOf(const ExperimentArguments& arguments, const PlantScenarios& plant) {
  ExperimentSettings settings;
  settings.cell = arguments.cell;
  settings.fewestTypes = arguments.fewestTypes;
  settings.mostTypes = arguments.mostTypes;
  settings.replications = arguments.replications;
  settings.parts = plant.parts;
  settings.seed = arguments.seed;
  settings.measure = arguments.measure;
  settings.legalParts = plant.legalParts;
  settings.cellDescription = plant.names.cellDescription;
  settings.cellMachines = plant.cellMachines;
  settings.machineNames = plant.names.machineNames;
  settings.partDescriptions = plant.names.partDescriptions;
  return settings;
}

}  // namespace

ExperimentSession startSession(const ExperimentArguments& arguments, PlantScenarios plant,
                               const RunStore* store) {
  ExperimentSession session;
  ExperimentResults& results = session.results;
  results.settings = settingsOf(arguments, plant);
  results.scenarios = std::move(plant.scenarios);
  // One list per scenario exists from the start, since runs are added by scenario index both here
  // and in runSession.
  results.runs.resize(results.scenarios.size());
  const std::string program = arguments.simulator.value_or(std::string());
  // Replication by replication (the first of every combination, then the second, ...), so
  // that an experiment stopped early has compared every combination.
  for (int i = 1; i <= results.settings.replications; ++i) {
    for (std::size_t s = 0; s < results.scenarios.size(); ++s) {
      // The seed comes from the experiment's seed and the replication number, not the scenario, so
      // replication 3 has the same seed in each combination and can be compared in pairs.
      PlannedRun run{s, i, replicationSeed(results.settings.seed, i), {}};
      run.key = runKey(results.scenarios[s], run.seed, program);
      if (const RunFigures* figures = store ? store->find(run.key) : nullptr) {
        results.runs[s].push_back(RunRecord{i, run.seed, run.key, *figures});
        ++session.stored;
      } else {
        session.todo.push_back(std::move(run));
      }
    }
  }
  for (const Scenario& scenario : results.scenarios)
    session.inputs.push_back(simulatorInput(scenario));
  return session;
}

void runSession(ExperimentSession& session, int threads, const std::atomic<bool>& stop,
                const RunFinished& finished) {
  ExperimentResults& results = session.results;
  runReplications(session.inputs, session.todo, threads, stop,
                  [&](const PlannedRun& run, const RunFigures& figures) {
                    results.runs[run.scenario].push_back(
                        RunRecord{run.replication, run.seed, run.key, figures});
                    if (finished) finished(run, figures);
                  });
  finishSession(session);
}

void finishSession(ExperimentSession& session) {
  ExperimentResults& results = session.results;
  std::size_t done = 0;
  for (std::vector<RunRecord>& runs : results.runs) {
    // Stored runs were added before new ones, and new ones as they finished: replication 2 from
    // the store followed by a fresh 1 stands as 2, 1 until sorted here.
    std::sort(runs.begin(), runs.end(),
              [](const RunRecord& a, const RunRecord& b) { return a.replication < b.replication; });
    done += runs.size();
  }
  // With 3 scenarios and 10 replications, 30 records are needed; one absent run makes the
  // experiment incomplete.
  results.complete =
      done == results.scenarios.size() * static_cast<std::size_t>(results.settings.replications);
  rankResults(results);
}

int threadsFor(int jobs) {
  // hardware_concurrency may return 0 when the number is unknown, so at least one thread is used.
  return jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace experiment
