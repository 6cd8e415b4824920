#include "experiment/experiment_program.h"

#include <QString>

#include "base/paths.h"
#include "experiment/experiment_arguments.h"
#include "experiment/experiment_results.h"
#include "experiment/experiment_session.h"
#include "experiment/output_folder.h"
#include "experiment/plant_scenarios.h"
#include "experiment/progress_bar.h"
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

  ExperimentSession session = startSession(arguments, std::move(prepared).value(), &store);
  ExperimentResults& results = session.results;
  ProgressBar progress(out, session.todo.size(), session.stored);
  std::string storeFault;
  watchInterrupts();
  runSession(session, threadsFor(arguments.jobs), stopRequested(),
             [&](const PlannedRun& run, const RunFigures& figures) {
               if (figures.ok() && storeFault.empty()) {
                 auto added = store.add(run.key, figures);
                 if (!added) storeFault = messageOf(added);
               }
               progress.advance();
             });
  const bool stopped = stopRequested().load();
  stopWatchingInterrupts();
  progress.finish(stopped);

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

  std::fprintf(out, "%s\n", verdictText(results).c_str());
  std::fprintf(out, "results: %s/experiment.csv, experiment.json, experiment.html\n",
               arguments.out.c_str());
  if (stopped) return kExitStopped;
  return anySimulated(results) ? kExitDone : kExitNothingSimulated;
}

}  // namespace experiment
