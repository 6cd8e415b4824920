#include "experiment/experiment_program.h"

#include <QString>
#include <algorithm>
#include <thread>

#include "base/paths.h"
#include "experiment/experiment_arguments.h"
#include "experiment/experiment_results.h"
#include "experiment/output_folder.h"
#include "experiment/plant_scenarios.h"
#include "experiment/progress_bar.h"
#include "experiment/replication_runner.h"
#include "experiment/replication_seed.h"
#include "experiment/run_store.h"
#include "experiment/stop_request.h"
#include "simulator/input_files.h"

namespace experiment {

namespace {

constexpr char kProgram[] = "ostrevan-experiment";

int refuse(std::FILE* errors, const std::string& message) {
  std::fprintf(errors, "%s: %s\n", kProgram, message.c_str());
  return kExitBadInput;
}

// Writes the input files of every combination that has them into DIR/inputs/<part types>/.
Outcome<> writeInputFiles(const std::string& folder, const std::vector<Scenario>& scenarios) {
  for (const Scenario& scenario : scenarios) {
    if (!scenario.refusal.empty()) continue;
    const std::string inputs = folder + "/" + inputFolderName(scenario);
    auto created = createFolder(inputs);
    if (created)
      created = writeWholeFile(inputs, simulator::kPartTypeFileName, scenario.partTypeFile);
    if (!created) return created;
    for (std::size_t k = 0; k < scenario.plantStateFiles.size(); ++k) {
      const int type = static_cast<int>(k) + 1;
      auto written =
          writeWholeFile(inputs, simulator::plantStateFileName(type), scenario.plantStateFiles[k]);
      if (written)
        written = writeWholeFile(inputs, simulator::processPlanFileName(type),
                                 scenario.processPlanFiles[k]);
      if (!written) return written;
    }
  }
  return {};
}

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

// Every run the experiment asks for: those the store holds go straight into `results`, the
// others are returned, to be done replication by replication (the first of every combination,
// then the second, ...), so that an experiment stopped early has compared every combination.
std::vector<PlannedRun> planRuns(ExperimentResults& results, const RunStore& store) {
  std::vector<PlannedRun> todo;
  for (int i = 1; i <= results.settings.replications; ++i) {
    for (std::size_t s = 0; s < results.scenarios.size(); ++s) {
      PlannedRun run{s, i, replicationSeed(results.settings.seed, i), {}};
      run.key = runKey(results.scenarios[s], run.seed);
      if (const RunFigures* figures = store.find(run.key)) {
        results.runs[s].push_back(RunRecord{i, run.seed, run.key, *figures});
      } else {
        todo.push_back(std::move(run));
      }
    }
  }
  return todo;
}

// The last word on the terminal: the best combination with its parts, its figure with the unit
// and interval, and how many others the paired comparison cannot tell from it.
void printVerdict(std::FILE* out, const ExperimentResults& results) {
  const Measure measure = results.settings.measure;
  if (results.ranking.empty() || !results.ranking.front().best) {
    std::fprintf(out, "no combination could be simulated; experiment.csv says why\n");
    return;
  }
  const Summary& best = results.ranking.front();
  const Scenario& scenario = results.scenarios[best.scenario];
  const Interval& i = best.of(measure);
  int ties = 0;
  for (const Summary& s : results.ranking) ties += s.compared && s.indistinguishable ? 1 : 0;
  std::fprintf(out, "best: %s (%s), %s %.6g %s", scenario.name.c_str(),
               partsNamed(results.settings, scenario).c_str(), measureTitle(measure), i.mean,
               measureUnit(measure));
  if (i.defined()) std::fprintf(out, " (95 %% interval %.6g to %.6g)", i.low(), i.high());
  if (results.settings.replications < 2) {
    std::fprintf(out, "; one replication gives no intervals: run two or more to compare\n");
  } else if (ties == 0) {
    std::fprintf(out, "; every other combination is worse (paired comparison, Bonferroni over "
                      "%zu comparisons)\n",
                 comparisonsWithBest(results.ranking, measure));
  } else {
    std::fprintf(out, "; %d other%s not distinguishable from it (paired comparison, Bonferroni "
                      "over %zu comparisons)\n",
                 ties, ties == 1 ? " is" : "s are", comparisonsWithBest(results.ranking, measure));
  }
}

}  // namespace

int runExperiment(const std::vector<std::string>& args, std::FILE* out, std::FILE* errors) {
  auto parsed = parseExperimentArguments(args);
  if (!parsed) {
    // Some refusals already point to --help; the hint is said once.
    std::string message = messageOf(parsed);
    if (message.find("--help") == std::string::npos) message += " (see --help)";
    return refuse(errors, message);
  }
  const ExperimentArguments& arguments = parsed.value();
  if (arguments.help) {
    std::fputs(experimentUsage().c_str(), out);
    return kExitDone;
  }

  const std::string database =
      arguments.database ? *arguments.database
                         : paths::localPath(QString::fromLatin1(paths::kDatabase)).toStdString();
  auto prepared = preparePlantScenarios(database, arguments);
  if (!prepared) return refuse(errors, messageOf(prepared));
  auto folderOk = checkOutputFolder(arguments.out);
  if (!folderOk) return refuse(errors, messageOf(folderOk));
  RunStore store(arguments.out + "/" + kRunStoreName);
  auto loaded = store.load();
  if (!loaded) return refuse(errors, "--out " + arguments.out + ": " + messageOf(loaded));

  // From here on the arguments are good: what fails now is the folder, said as such.
  auto created = createFolder(arguments.out);
  if (created) created = writeInputFiles(arguments.out, prepared.value().scenarios);
  if (!created) return refuse(errors, "--out " + arguments.out + ": " + messageOf(created));

  ExperimentResults results;
  results.settings = settingsOf(arguments, prepared.value());
  results.scenarios = std::move(prepared.value().scenarios);
  results.runs.resize(results.scenarios.size());
  const std::vector<PlannedRun> todo = planRuns(results, store);
  const std::size_t stored =
      results.scenarios.size() * static_cast<std::size_t>(arguments.replications) - todo.size();
  std::vector<Outcome<SimulatorInput>> inputs;
  for (const Scenario& scenario : results.scenarios) inputs.push_back(simulatorInput(scenario));

  const int threads =
      arguments.jobs > 0 ? arguments.jobs : std::max(1u, std::thread::hardware_concurrency());
  ProgressBar progress(out, todo.size(), stored);
  std::string storeFault;
  watchInterrupts();
  runReplications(inputs, todo, threads, stopRequested(),
                  [&](const PlannedRun& run, const RunFigures& figures) {
                    results.runs[run.scenario].push_back(
                        RunRecord{run.replication, run.seed, run.key, figures});
                    if (figures.ok() && storeFault.empty()) {
                      auto added = store.add(run.key, figures);
                      if (!added) storeFault = messageOf(added);
                    }
                    progress.advance();
                  });
  const bool stopped = stopRequested().load();
  stopWatchingInterrupts();
  progress.finish(stopped);

  std::size_t done = 0;
  for (std::vector<RunRecord>& runs : results.runs) {
    std::sort(runs.begin(), runs.end(),
              [](const RunRecord& a, const RunRecord& b) { return a.replication < b.replication; });
    done += runs.size();
  }
  results.complete =
      done == results.scenarios.size() * static_cast<std::size_t>(arguments.replications);
  rankResults(results);

  auto written = store.compact();
  if (!storeFault.empty()) written = failure(storeFault);
  for (const auto& [name, content] :
       {std::pair<const char*, std::string>{"experiment.csv", csvReport(results)},
        {"experiment.json", jsonReport(results)},
        {"experiment.html", htmlReport(results)}}) {
    if (!written) break;
    written = writeWholeFile(arguments.out, name, content);
  }
  if (!written) {
    std::fprintf(errors, "%s: %s\n", kProgram, messageOf(written).c_str());
    return kExitCannotWrite;
  }

  printVerdict(out, results);
  std::fprintf(out, "results: %s/experiment.csv, experiment.json, experiment.html\n",
               arguments.out.c_str());
  if (stopped) return kExitStopped;
  return anySimulated(results) ? kExitDone : kExitNothingSimulated;
}

}  // namespace experiment
