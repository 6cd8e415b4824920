// `plant`: one simulation run, from the command line to the result files.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "simulator/folder_lock.h"
#include "simulator/folder_mapping.h"
#include "simulator/input_files.h"
#include "simulator/number_text.h"
#include "simulator/plant_watcher.h"
#include "simulator/programs.h"
#include "simulator/reports.h"
#include "simulator/result_files.h"
#include "simulator/run_arguments.h"
#include "simulator/run_log.h"
#include "simulator/run_preparation.h"
#include "simulator/simulation.h"

namespace simulator {

namespace {

constexpr int kDone = 0;
constexpr int kBadInput = 1;
constexpr int kCannotWork = 2;
constexpr int kNothingToSimulate = 3;

ValueOrFailure<std::uint64_t> seedFromEnvironment() {
  const char* text = std::getenv(kSeedVariable);
  if (text == nullptr || text[0] == '\0') return kDefaultSeed;
  const std::string value(text);
  std::uint64_t seed = 0;
  const auto result = std::from_chars(value.data(), value.data() + value.size(), seed);
  if (result.ec != std::errc() || result.ptr != value.data() + value.size()) {
    return ErrorMessage{std::string(kSeedVariable) + "=\"" + value +
                        "\" is not a whole number from 0 to 2^64-1"};
  }
  return seed;
}

std::string joined(const std::vector<std::string>& args) {
  std::string line = "plant";
  for (const std::string& arg : args) line += " " + arg;
  return line;
}

// How a run ends early: the message goes into the run's log when there is one (else to standard
// error, for someone at a terminal), and to the watcher; the exit code is given back.
class Refusal {
 public:
  Refusal(std::ostream& errors, PlantWatcher* watcher) : errors_(errors), watcher_(watcher) {}
  int operator()(int code, const std::string& message, RunLog* log) const {
    if (log != nullptr) {
      log->error(message);
    } else {
      errors_ << "plant: error: " << message << "\n";
    }
    if (watcher_ != nullptr) watcher_->failed(message);
    return code;
  }

 private:
  std::ostream& errors_;
  PlantWatcher* watcher_;
};

// The folder's lock, waiting for a run that still works in it; the watcher learns whether it
// had to wait.
ValueOrFailure<FolderLock> lockFolder(const std::string& dir, PlantWatcher* watcher) {
  auto tried = FolderLock::acquire(dir, FolderLock::Wait::No);
  const bool busy = !tried && tried.message() == kLockBusy;
  if (watcher != nullptr) watcher->usingFolder(dir, busy);
  return busy ? FolderLock::acquire(dir, FolderLock::Wait::Yes) : std::move(tried);
}

// The simulation's settings for the run described, with its progress going into `log` and,
// when a watcher looks on, the charts and stop request it needs.
RunSettings settingsFor(const RunDescription& description, PlantWatcher* watcher, RunLog& log) {
  RunSettings settings;
  settings.parts = description.parts;
  settings.seed = description.seed;
  settings.meanRepairTime = description.meanRepairTime;
  settings.control = watcher != nullptr ? &watcher->control() : nullptr;
  if (watcher != nullptr) {
    settings.detailBars = kWatchedDetailBars;
    settings.overviewStretches = kWatchedOverviewStretches;
    settings.detailRoom = watcher->detailRoom();
  }
  settings.progressEvery = std::max<std::int64_t>(1, settings.parts / 10);
  settings.progress = [&log, parts = settings.parts](std::int64_t finished, double time) {
    log.info("progress: " + std::to_string(finished) + " of " + std::to_string(parts) +
             " parts finished at time " + readableText(time));
  };
  return settings;
}

// What the log says of the input before the simulation starts.
void logInput(RunLog& log, const RunDescription& description, const RunSettings& settings) {
  log.info("input files read: " + std::to_string(description.partTypes) + " part types; seed " +
           std::to_string(settings.seed) + "; simulating " + std::to_string(settings.parts) +
           " parts");
  if (!description.machinesWithoutRate.empty()) {
    log.info("no failure rate given for machine(s) " +
             listedNumbers(description.machinesWithoutRate) + ": they never break down");
  }
  for (int type : description.partTypesLeftOut) {
    log.info("part type " + std::to_string(type) + " has no steps (" + processPlanFileName(type) +
             " is empty): left out of the run");
  }
}

// The simulation, timed, with what the log says of how it ended.
RunResults simulateLogged(const Cell& cell, const RunSettings& settings, RunLog& log,
                          double* seconds) {
  const auto started = std::chrono::steady_clock::now();
  RunResults results = simulate(cell, settings);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (results.stopped) {
    log.info("stopped on request after " + std::to_string(results.parts) + " of " +
             std::to_string(settings.parts) + " parts");
  }
  log.info("simulation done in " + readableText(*seconds) + " s: makespan " +
           readableText(results.makespan) + ", " + std::to_string(results.events) + " events");
  return results;
}

// The three result files, each written whole through a temporary name; their paths, or why
// one could not be written.
ValueOrFailure<std::vector<std::string>> writeResults(const std::string& dir,
                                                      const RunDescription& description,
                                                      const RunResults& results) {
  const std::pair<const char*, std::string> documents[] = {
      {kTextReportName, textReport(description, results)},
      {kJsonReportName, jsonReport(description, results)},
      {kChartName, svgChart(description, results)},
  };
  std::vector<std::string> written;
  for (const auto& [name, content] : documents) {
    auto done = writeResultFile(dir, name, content);
    if (!done) return ErrorMessage{done.message()};
    written.push_back(dir + name);
  }
  return written;
}

}  // namespace

int runPlant(const std::vector<std::string>& args, std::ostream& errors, PlantWatcher* watcher) {
  if (watcher != nullptr) watcher->started(joined(args));
  const Refusal refuse(errors, watcher);
  // Without a folder there is no log to write to. The desktop program always passes one, so
  // this is someone at a terminal, who sees standard error; an earlier run's log and results
  // stay as they are.
  if (args.empty() || args[0].empty()) {
    return refuse(kBadInput,
                  std::string(args.empty() ? "no arguments" : "argument 1 (DIR) is empty") +
                      "; usage: plant DIR NTYPES NMACHINES NPARTS RATE1 ... RATEn",
                  nullptr);
  }

  auto folder = localFolder(args[0]);
  if (!folder) return refuse(kCannotWork, "argument 1 (DIR): " + folder.message(), nullptr);
  const std::string& dir = folder.value();
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    return refuse(kCannotWork, "argument 1 (DIR): the folder " + dir + " does not exist", nullptr);
  }
  // From here on this run owns the results.
  auto lock = lockFolder(dir, watcher);
  if (!lock) return refuse(kCannotWork, lock.message(), nullptr);
  // Results of an earlier run must not pass for this run's, should this one fail.
  auto removed = removeResults(dir);
  RunLog log(dir + kLogName, errors);
  if (!log.open()) errors << "plant: warning: cannot write the log " << dir << kLogName << "\n";
  log.info("started: " + joined(args));
  if (!removed) return refuse(kCannotWork, removed.message(), &log);

  auto arguments = parseRunArguments(args);
  if (!arguments) return refuse(kBadInput, arguments.message(), &log);
  auto seed = seedFromEnvironment();
  if (!seed) return refuse(kBadInput, seed.message(), &log);
  auto prepared = prepareRun(arguments.value(), dir, seed.value());
  if (!prepared) return refuse(kBadInput, prepared.message(), &log);
  const PreparedRun& run = prepared.value();
  const RunDescription& description = run.description;
  if (!run.simulates()) {
    log.info("nothing to simulate: " + run.nothingToSimulate);
    errors << "plant: nothing to simulate: " << run.nothingToSimulate << "\n";
    if (watcher != nullptr) watcher->nothingToSimulate(run.nothingToSimulate);
    return kNothingToSimulate;
  }

  const RunSettings settings = settingsFor(description, watcher, log);
  logInput(log, description, settings);
  if (watcher != nullptr) watcher->simulating(run);
  double seconds = 0;
  RunResults results = simulateLogged(run.cell, settings, log, &seconds);
  if (watcher != nullptr) watcher->simulated(results);

  auto written = writeResults(dir, description, results);
  if (!written) return refuse(kCannotWork, written.message(), &log);
  log.info(std::string("results written: ") + kTextReportName + ", " + kJsonReportName + ", " +
           kChartName);
  if (watcher != nullptr) watcher->finished(std::move(results), seconds, dir, written.value());
  return kDone;
}

}  // namespace simulator
