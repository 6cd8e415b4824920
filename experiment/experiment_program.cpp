/*
 * Carries an experiment from its command line to the result files and an exit code. runExperiment
 * first does what can be refused (arguments, database, output folder, stored runs), then starts a
 * session that splits the work into runs already stored and runs still to do. These go to one of
 * four routes: a Slurm worker's slice, a Slurm job array, a stagewise selection or local threads.
 * Apart from the worker, which returns early, the routes collect their figures in the session's
 * results and the run store, from which the reports and the closing summary follow.
 */
#include "experiment/experiment_program.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>

#include "base/paths.h"
#include "experiment/experiment_arguments.h"
#include "experiment/experiment_results.h"
#include "experiment/experiment_session.h"
#include "experiment/output_folder.h"
#include "experiment/plant_scenarios.h"
#include "experiment/program_runner.h"
#include "experiment/progress_bar.h"
#include "experiment/replication_runner.h"
#include "experiment/replication_seed.h"
#include "experiment/run_store.h"
#include "experiment/selection_report.h"
#include "experiment/slurm_submission.h"
#include "experiment/stop_request.h"
#include "simulator/input_files.h"

namespace experiment {

namespace {

constexpr char kProgram[] = "ostrevan-experiment";

// Held inside a function so that it exists at first use, whatever the order in which files
// initialise their globals. It stays empty until setTaskProgram is called, and runExperiment takes
// empty as the sign to refuse --slurm.
std::string& taskProgram() {
  static std::string program;
  return program;
}

// Returns the exit code as well as printing, so that a caller can report and leave in one
// statement.
int refuse(std::FILE* errors, const std::string& message) {
  std::fprintf(errors, "%s: %s\n", kProgram, message.c_str());
  return kExitBadInput;
}

// Writes the input files of every combination that has them into DIR/inputs/<part types>/.
Outcome<> writeInputFiles(const std::string& folder, const std::vector<Scenario>& scenarios) {
  for (const Scenario& scenario : scenarios) {
    // A combination with a refusal has no input files to write; it is passed over and does not end
    // the loop.
    if (!scenario.refusal.empty()) continue;
    const std::string inputs = folder + "/" + inputFolderName(scenario);
    auto created = createFolder(inputs);
    if (!created) return created;
    for (std::size_t k = 0; k < scenario.plantStateFiles.size(); ++k) {
      // File names count the part types from 1 while the vectors count from 0, so entry 0 becomes
      // type 1. Both vectors are read with the same index and must therefore be equally long.
      const int type = static_cast<int>(k) + 1;
      auto written =
          writeWholeFile(inputs, simulator::plantStateFileName(type), scenario.plantStateFiles[k]);
      // The second file is tried only when the first was written, so the failure returned below is
      // the first one met.
      if (written)
        written = writeWholeFile(inputs, simulator::processPlanFileName(type),
                                 scenario.processPlanFiles[k]);
      if (!written) return written;
    }
  }
  return {};
}

// Works on the text of the path, so the target need not exist and symbolic links are not resolved.
// If the current folder cannot be determined, the path comes back as it was given.
std::string absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

// What every Slurm task runs: this program with the experiment's own arguments, every path made
// absolute, so that a task rebuilds the same runs wherever it starts.
std::vector<std::string> workerCommand(const ExperimentArguments& arguments,
                                       const std::string& database) {
  // This has to stay a command line that parseExperimentArguments accepts. The sizes always go as
  // a range, so 3 is sent as "3-3". --slurm and its companions are left out, since a task carrying
  // them would submit an array of its own.
  std::vector<std::string> command = {
      taskProgram(),
      "--database",
      absolute(database),
      "--cell",
      arguments.cell,
      "--types",
      std::to_string(arguments.fewestTypes) + "-" + std::to_string(arguments.mostTypes),
      "--replications",
      std::to_string(arguments.replications),
      "--parts",
      arguments.parts,
      "--seed",
      std::to_string(arguments.seed),
      "--measure",
      measureName(arguments.measure),
      "--out",
      absolute(arguments.out)};
  // Zero means that --jobs was not given, and the parser would refuse "--jobs 0". Without the
  // option the task takes its thread count from Slurm's environment.
  if (arguments.jobs > 0) command.insert(command.end(), {"--jobs", std::to_string(arguments.jobs)});
  if (arguments.simulator) {
    command.insert(command.end(), {"--simulator", *arguments.simulator, "--run-timeout",
                                   std::to_string(arguments.runTimeout), "--retries",
                                   std::to_string(arguments.retries)});
    // The parser accepts no timeout below 1, so "no limit" has to be said by leaving the option
    // out. The last four entries are --run-timeout, its value, --retries and its value; the erase
    // takes the first two of them.
    if (arguments.runTimeout == 0) command.erase(command.end() - 4, command.end() - 2);
  }
  return command;
}

// The figure a run gives the measure; NaN for a failed run.
double measured(const RunFigures& figures, Measure measure) {
  // NaN keeps a failed run apart from a real figure of zero.
  if (!figures.ok()) return std::numeric_limits<double>::quiet_NaN();
  switch (measure) {
    case Measure::kMakespan:
      return figures.makespan;
    case Measure::kFlow:
      return figures.meanFlowTime();
    case Measure::kThroughput:
      break;
  }
  return figures.throughput();
}

// --select-best: the runs the selection asks for, a stage at a time, each taken from the store
// when it holds it, the others run `threads` at a time and stored (the first fault in
// `storeFault`). Every run made goes into `results`.
SelectionSummary selectStagewise(const ExperimentArguments& arguments, ExperimentResults& results,
                                 RunStore& store, int threads, const RunDoer& doRun, std::FILE* out,
                                 std::string* storeFault) {
  // The sampling below records each run the selection asks for, stored ones included. Runs already
  // in the lists would otherwise stand there twice, or count although nobody asked for them.
  for (std::vector<RunRecord>& runs : results.runs) runs.clear();
  const std::string program = arguments.simulator.value_or(std::string());
  SelectionSettings how;
  how.firstStage = arguments.replications;
  how.indifference = arguments.indifference;
  how.confidence = arguments.confidence;
  how.higherIsBetter = higherIsBetter(arguments.measure);
  // Called for a batch of pairs of scenario and replication. Its values have to be in the order of
  // the batch, because the pairs are all that tells whose value is whose.
  const auto sample = [&](const SelectionRuns& wanted) {
    std::vector<PlannedRun> runs;  // as wanted
    std::vector<std::optional<RunFigures>> got(wanted.size());
    std::vector<PlannedRun> plan;
    // Leads from a run's key back to its position in the batch, as the plan holds only the runs
    // missing from the store and its positions differ. The keys within one batch must be distinct.
    std::map<std::string, std::size_t> place;
    for (std::size_t j = 0; j < wanted.size(); ++j) {
      const auto [s, i] = wanted[j];
      // The seed depends on the experiment's seed and the replication, not on the scenario. That
      // gives replication i the same random numbers in every combination.
      PlannedRun run{s, i, replicationSeed(arguments.seed, i), {}};
      run.key = runKey(results.scenarios[s], run.seed, program);
      place[run.key] = j;
      if (const RunFigures* stored = store.find(run.key))
        got[j] = *stored;
      else
        plan.push_back(run);
      runs.push_back(std::move(run));
    }
    // The callback changes got, the store and storeFault without a lock of its own, so it relies
    // on runEach making these calls one at a time.
    runEach(plan, threads, stopRequested(), doRun,
            [&](const PlannedRun& run, const RunFigures& figures) {
              got[place[run.key]] = figures;
              // Only successful runs are stored, so a failed one is tried again when the
              // experiment is repeated. After the first fault nothing more is added, but the runs
              // go on.
              if (figures.ok() && storeFault->empty()) {
                auto added = store.add(run.key, figures);
                if (!added) *storeFault = messageOf(added);
              }
            });
    std::vector<double> values;
    bool whole = true;
    for (std::size_t j = 0; j < wanted.size(); ++j) {
      // A run without figures ends the returned values but not the records. If the second of four
      // is missing, values holds one entry while results still gains three.
      if (!got[j]) {
        whole = false;
        continue;
      }
      const PlannedRun& run = runs[j];
      results.runs[run.scenario].push_back(RunRecord{run.replication, run.seed, run.key, *got[j]});
      if (whole) values.push_back(measured(*got[j], arguments.measure));
    }
    const int last = wanted.back().second;
    // Different replication numbers at the two ends mark the first stage; later batches hold a
    // single replication. This works because the parser demands at least two replications with
    // --select-best. The batch must not be empty.
    if (wanted.front().second != last) {
      std::fprintf(out, "first stage, replications 1 to %d: %zu runs\n", last, wanted.size());
    } else {
      std::fprintf(out, "replication %d: %zu combination%s in contention\n", last, wanted.size(),
                   wanted.size() == 1 ? "" : "s");
    }
    std::fflush(out);
    return values;
  };
  return selectBest(results.scenarios.size(), how, sample);
}

}  // namespace

// Has to be called before runExperiment for --slurm to be accepted. The path goes into the worker
// command as given, so it must be valid wherever a task starts.
void setTaskProgram(const std::string& path) { taskProgram() = path; }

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
  // Checked before the database is opened, as no later step could make up for the missing program.
  if (arguments.slurm && taskProgram().empty())
    return refuse(
        errors, "--slurm: the Slurm tasks run the program ostrevan-experiment, and this is not it");

  const std::string database =
      arguments.database ? *arguments.database
                         : paths::localPath(QString::fromLatin1(paths::kDatabase)).toStdString();
  auto prepared = preparePlantScenarios(database, arguments);
  if (!prepared) return refuse(errors, messageOf(prepared));
  for (const std::string& warning : prepared.value().warnings)
    std::fprintf(errors, "%s: warning: %s\n", kProgram, warning.c_str());
  auto folderOk = checkOutputFolder(arguments.out);
  if (!folderOk) return refuse(errors, messageOf(folderOk));
  // The session receives a pointer to this store, so the store has to outlive it. Loading comes
  // before the folder is created or written to, so that an unreadable store is refused with
  // nothing changed.
  RunStore store(arguments.out + "/" + kRunStoreName);
  auto loaded = store.load();
  if (!loaded) return refuse(errors, "--out " + arguments.out + ": " + messageOf(loaded));

  // From here on the arguments are good: what fails now is the folder, said as such. A Slurm
  // task finds the input files written by the command that submitted it.
  auto created = createFolder(arguments.out);
  if (created && !arguments.worker)
    created = writeInputFiles(arguments.out, prepared.value().scenarios);
  if (!created) return refuse(errors, "--out " + arguments.out + ": " + messageOf(created));

  // Moves the prepared scenarios away, so the warnings and the input files that need them have to
  // be dealt with before this line.
  ExperimentSession session = startSession(arguments, std::move(prepared).value(), &store);
  ExperimentResults& results = session.results;
  const std::vector<PlannedRun>& todo = session.todo;
  const std::string program = arguments.simulator.value_or(std::string());
  SimulatorProgram simulator{program, arguments.out, arguments.runTimeout, arguments.retries};

  // Shared by the worker, the selection and the local route. It may run on several threads at once
  // and only reads what it captures. Input that could not be prepared yields a failed run with the
  // reason, so the other combinations still run.
  const RunDoer doRun = [&](const PlannedRun& run) -> std::optional<RunFigures> {
    if (!program.empty())
      return runProgram(simulator, results.scenarios[run.scenario], run, stopRequested());
    const Outcome<SimulatorInput>& input = session.inputs[run.scenario];
    return input ? simulateRun(input.value(), run.seed) : failedRun(messageOf(input));
  };
  if (arguments.worker) {
    const char* cpus = std::getenv("SLURM_CPUS_PER_TASK");
    // An explicit --jobs wins, then the CPUs Slurm granted, then one thread. atoi gives 0 for text
    // that is no number, which max raises to 1.
    const int threads = arguments.jobs > 0 ? arguments.jobs
                        : cpus             ? std::max(1, std::atoi(cpus))
                                           : 1;
    watchInterrupts();
    const int code = runWorkerTask(*arguments.worker, arguments.out, todo, threads, stopRequested(),
                                   doRun, errors);
    stopWatchingInterrupts();
    return code;
  }

  const int threads = threadsFor(arguments.jobs);
  ProgressBar progress(out, todo.size(), session.stored);
  std::string storeFault;
  // Books one finished run: into the results whether it succeeded or not, into the store only when
  // it did. Slurm and local runs both report through it; the selection does its own booking.
  const RunFinished finished = [&](const PlannedRun& run, const RunFigures& figures) {
    results.runs[run.scenario].push_back(RunRecord{run.replication, run.seed, run.key, figures});
    if (figures.ok() && storeFault.empty()) {
      auto added = store.add(run.key, figures);
      if (!added) storeFault = messageOf(added);
    }
    progress.advance();
  };
  watchInterrupts();
  bool incomplete = false;
  if (arguments.slurm) {
    SlurmSettings slurm;
    slurm.outFolder = absolute(arguments.out);
    slurm.workerCommand = workerCommand(arguments, database);
    slurm.partition = arguments.partition;
    slurm.time = arguments.time;
    slurm.runsPerTask = arguments.runsPerTask;
    // Without --jobs the value is 0, and a task still needs one CPU.
    slurm.cpusPerTask = std::max(arguments.jobs, 1);
    slurm.retries = arguments.retries;
    auto ended = runOnSlurm(slurm, todo, stopRequested(), errors, finished);
    // A Slurm failure does not return here, because runs that finished before it still deserve
    // their reports. It shows in the exit code instead.
    if (!ended) {
      std::fprintf(errors, "%s: %s\n", kProgram, messageOf(ended).c_str());
      incomplete = true;
    } else {
      incomplete = ended.value() == SlurmEnd::kIncomplete;
    }
  } else if (arguments.selectBest) {
    results.selection =
        selectStagewise(arguments, results, store, threads, doRun, out, &storeFault);
  } else {
    runEach(todo, threads, stopRequested(), doRun, finished);
  }
  if (!program.empty()) removeEmptyRunFolders(arguments.out);
  const bool stopped = stopRequested().load();
  stopWatchingInterrupts();
  // A selection never advances the bar, as its number of runs is not known beforehand.
  if (!arguments.selectBest) progress.finish(stopped);

  finishSession(session);
  // A selection asks for no fixed number of runs: it is complete when it was not stopped.
  if (results.selection) results.complete = !results.selection->stopped;

  auto written = store.compact();
  // An earlier fault while adding runs takes precedence over the outcome of compact, and it also
  // keeps the loop below from writing reports.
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

  std::fprintf(out, "%s\n", verdictText(results).c_str());
  if (results.selection)
    std::fputs(selectionLine(*results.selection, results.scenarios).c_str(), out);
  std::fprintf(out, "results: %s/experiment.csv, experiment.json, experiment.html\n",
               arguments.out.c_str());
  // The order decides which code wins: an interrupted Slurm experiment with undone runs returns
  // 130, not 3. The last line separates an experiment with figures from one in which every
  // combination failed.
  if (stopped) return kExitStopped;
  if (incomplete) return kExitIncomplete;
  return anySimulated(results) ? kExitDone : kExitNothingSimulated;
}

}  // namespace experiment
