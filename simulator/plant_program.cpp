// `plant`: one simulation run, from the command line to the result files.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "simulator/folder_lock.h"
#include "simulator/folder_mapping.h"
#include "simulator/input_files.h"
#include "simulator/number_text.h"
#include "simulator/programs.h"
#include "simulator/reports.h"
#include "simulator/result_files.h"
#include "simulator/run_arguments.h"
#include "simulator/run_log.h"
#include "simulator/simulation.h"

namespace simulator {

namespace {

constexpr int kDone = 0;
constexpr int kBadInput = 1;
constexpr int kCannotWork = 2;

Outcome<std::uint64_t> seedFromEnvironment() {
  const char* text = std::getenv(kSeedVariable);
  if (text == nullptr || text[0] == '\0') return kDefaultSeed;
  const std::string value(text);
  std::uint64_t seed = 0;
  const auto result = std::from_chars(value.data(), value.data() + value.size(), seed);
  if (result.ec != std::errc() || result.ptr != value.data() + value.size()) {
    return Failure{std::string(kSeedVariable) + "=\"" + value + "\" is not a whole number from 0 to 2^64-1"};
  }
  return seed;
}

std::string joined(const std::vector<std::string>& args) {
  std::string line = "plant";
  for (const std::string& arg : args) line += " " + arg;
  return line;
}

}  // namespace

int runPlant(const std::vector<std::string>& args, std::ostream& errors) {
  // Without a folder there is no log to write to. The desktop program always passes one, so
  // this is someone at a terminal, who sees standard error; an earlier run's log and results
  // stay as they are.
  if (args.empty() || args[0].empty()) {
    errors << "plant: error: " << (args.empty() ? "no arguments" : "argument 1 (DIR) is empty")
           << "; usage: plant DIR NTYPES NMACHINES NPARTS RATE1 ... RATEn\n";
    return kBadInput;
  }

  auto folder = localFolder(args[0]);
  if (!folder) {
    errors << "plant: error: argument 1 (DIR): " << folder.message() << "\n";
    return kCannotWork;
  }
  const std::string& dir = folder.value();
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    errors << "plant: error: argument 1 (DIR): the folder " << dir << " does not exist\n";
    return kCannotWork;
  }
  // Waits for a run that still works in this folder; from here on this run owns the results.
  auto lock = FolderLock::acquire(dir, FolderLock::Wait::Yes);
  if (!lock) {
    errors << "plant: error: " << lock.message() << "\n";
    return kCannotWork;
  }
  // Results of an earlier run must not pass for this run's, should this one fail.
  auto removed = removeResults(dir);
  RunLog log(dir + kLogName, errors);
  if (!log.open()) errors << "plant: warning: cannot write the log " << dir << kLogName << "\n";
  log.info("started: " + joined(args));
  if (!removed) {
    log.error(removed.message());
    return kCannotWork;
  }

  auto run = parseRunArguments(args);
  if (!run) {
    log.error(run.message());
    return kBadInput;
  }
  auto seed = seedFromEnvironment();
  if (!seed) {
    log.error(seed.message());
    return kBadInput;
  }
  auto types = readPartTypes(dir, run.value().partTypes, run.value().machines);
  if (!types) {
    log.error(types.message());
    return kBadInput;
  }

  Cell cell;
  cell.machines = run.value().machines;
  cell.failureRates = run.value().failureRates;
  cell.partTypes = std::move(types).value();
  RunSettings settings;
  settings.parts = run.value().parts;
  settings.seed = seed.value();
  settings.progressEvery = std::max<std::int64_t>(1, settings.parts / 10);
  settings.progress = [&](std::int64_t finished, double time) {
    log.info("progress: " + std::to_string(finished) + " of " + std::to_string(settings.parts) +
             " parts finished at time " + readableText(time));
  };
  RunDescription description;
  description.partTypes = run.value().partTypes;
  description.machines = cell.machines;
  description.parts = settings.parts;
  description.failureRates = cell.failureRates;
  description.seed = settings.seed;
  description.workInProcess = defaultWorkInProcess(cell.machines);
  description.meanRepairTime = settings.meanRepairTime;
  log.info("input files read: " + std::to_string(description.partTypes) + " part types; seed " +
           std::to_string(settings.seed) + "; simulating " + std::to_string(settings.parts) + " parts");

  const auto started = std::chrono::steady_clock::now();
  const RunResults results = simulate(cell, settings);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  log.info("simulation done in " + readableText(seconds) + " s: makespan " + readableText(results.makespan) +
           ", " + std::to_string(results.events) + " events");

  const std::pair<const char*, std::string> documents[] = {
      {kTextReportName, textReport(description, results)},
      {kJsonReportName, jsonReport(description, results)},
      {kChartName, svgChart(description, results)},
  };
  for (const auto& [name, content] : documents) {
    auto written = writeResultFile(dir, name, content);
    if (!written) {
      log.error(written.message());
      return kCannotWork;
    }
  }
  log.info(std::string("results written: ") + kTextReportName + ", " + kJsonReportName + ", " + kChartName);
  return kDone;
}

}  // namespace simulator
