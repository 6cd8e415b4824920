#include "experiment/program_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/paths.h"
#include "experiment/program_results.h"
#include "plant_run/simulator_launch.h"
#include "simulator/programs.h"

namespace experiment {

namespace {

namespace fs = std::filesystem;

std::string wholeFile(const std::string& path, bool* found) {
  std::ifstream in(path, std::ios::binary);
  *found = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The last line of the program's error output that holds something, for the reason of a failure.
std::string lastErrorLine(const std::string& path) {
  bool found = false;
  std::string text = wholeFile(path, &found);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  const std::size_t start = text.find_last_of('\n');
  std::string line = start == std::string::npos ? text : text.substr(start + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  constexpr std::size_t kLongest = 300;
  if (line.size() > kLongest) line = line.substr(0, kLongest) + "...";
  return line;
}

// The "clear" beside the program, as the Run Simulation screen starts "c:/files/clear" beside
// "c:/files/plant"; runToEnd() passes over one that is not there.
QString clearBeside(const QString& program) {
  return QFileInfo(program).dir().filePath(QStringLiteral("clear"));
}

struct Attempt {
  std::optional<RunFigures> figures;  // nothing: stopped
  std::string failure;                // when figures is a failed run: why, without the folder
};

// Whether a program ended by signal `signal` was cut short rather than crashed. Cancelling a
// Slurm task signals every process of the task, the simulator as well as this one; the simulator
// may end before this process's own handler has set `stop`. A signal that is sent (not one a
// fault raises) followed by this process's stop within a moment means the run was cut short: it
// is left to be done again, not reported as a crash.
bool cutShortFromOutside(int signal, const std::atomic<bool>& stop) {
#ifdef _WIN32
  (void)signal;
#else
  if (signal != SIGTERM && signal != SIGKILL && signal != SIGINT && signal != SIGHUP) return false;
  for (int i = 0; i < 100 && !stop.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
#endif
  return stop.load();
}

Attempt attempt(const SimulatorProgram& simulator, const Scenario& scenario, const PlannedRun& run,
                const fs::path& folder, const std::atomic<bool>& stop) {
  Attempt result;
  const auto failed = [&](const std::string& why) {
    result.failure = why;
    result.figures = failedRun(why);
    return result;
  };
  std::error_code error;
  fs::remove_all(folder, error);  // what an earlier start left
  const QString home = QString::fromStdString(folder.string());
  const QString drive = home + QStringLiteral("/Ostrevan/drive_c");
  const QString files = paths::localPathIn(drive, QString::fromLatin1(paths::kFilesDir));
  fs::create_directories(files.toStdString(), error);
  if (error) return failed("cannot create the run's folder: " + error.message());
  for (std::size_t k = 0; k < scenario.plantStateFiles.size(); ++k) {
    const int type = static_cast<int>(k) + 1;
    for (const auto& [fixed, content] :
         {std::pair{paths::plantStateFile(type), &scenario.plantStateFiles[k]},
          std::pair{paths::processPlanFile(type), &scenario.processPlanFiles[k]}}) {
      const std::string path = paths::localPathIn(drive, fixed).toStdString();
      std::ofstream out(path, std::ios::binary);
      out << *content;
      out.close();
      if (!out) return failed("cannot write " + path);
    }
  }

  simcommand::Command command;
  command.program = QString::fromStdString(simulator.program);
  command.arguments << paths::localPathIn(drive, QString::fromLatin1(paths::kInputDirArgument));
  for (const std::string& argument : scenario.arguments)
    command.arguments << QString::fromStdString(argument);
  simlaunch::WaitedRun how;
  how.clear = clearBeside(command.program);
  how.environment = QProcessEnvironment::systemEnvironment();
  how.environment.insert(QString::fromLatin1(simulator::kSeedVariable), QString::number(run.seed));
  how.environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
  // No window per run: a batch has no one to watch or close them, and the stand-in with a
  // window would wait for its window to be closed before it ends.
  how.environment.remove(QStringLiteral("DISPLAY"));
  how.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  how.outputFile = home + QLatin1Char('/') + QString::fromLatin1(kProgramOutputName);
  how.errorFile = home + QLatin1Char('/') + QString::fromLatin1(kProgramErrorName);
  how.timeoutSeconds = simulator.timeoutSeconds;

  const simlaunch::RunEnd end = simlaunch::runToEnd(command, how, stop);
  const std::string said = lastErrorLine(how.errorFile.toStdString());
  const std::string tail = said.empty() ? std::string() : " (it said: " + said + ")";
  switch (end.kind) {
    case simlaunch::RunEnd::Kind::kStopped:
      return result;
    case simlaunch::RunEnd::Kind::kNotStarted:
      return failed("the simulator could not be started: " + end.error.toStdString());
    case simlaunch::RunEnd::Kind::kTimedOut:
      return failed("the simulator did not finish within " +
                    std::to_string(simulator.timeoutSeconds) + " s and was stopped" + tail);
    case simlaunch::RunEnd::Kind::kCrashed:
      if (cutShortFromOutside(end.exitCode, stop)) return result;
      return failed("the simulator crashed" + tail);
    case simlaunch::RunEnd::Kind::kExited:
      break;
  }
  if (end.exitCode != 0)
    return failed("the simulator ended with exit code " + std::to_string(end.exitCode) + tail);
  bool found = false;
  const std::string path = files.toStdString() + "/" + kProgramResultsName;
  const std::string json = wholeFile(path, &found);
  if (!found) return failed(std::string("the simulator left no ") + kProgramResultsName + tail);
  auto figures = figuresFromResults(json);
  if (!figures) {
    return failed(std::string("the simulator's ") + kProgramResultsName +
                  " cannot be read: " + messageOf(figures));
  }
  result.figures = std::move(figures.value());
  return result;
}

}  // namespace

std::string runFolderName(const Scenario& scenario, int replication) {
  return std::string(kRunFoldersName) + "/" + scenario.name + "-r" + std::to_string(replication);
}

std::optional<RunFigures> runProgram(const SimulatorProgram& simulator, const Scenario& scenario,
                                     const PlannedRun& run, const std::atomic<bool>& stop) {
  if (!scenario.refusal.empty()) return failedRun(scenario.refusal);
  const std::string name = runFolderName(scenario, run.replication);
  const fs::path folder = fs::path(simulator.outFolder) / name;
  Attempt last;
  int starts = 0;
  do {
    last = attempt(simulator, scenario, run, folder, stop);
    ++starts;
    if (!last.figures) return std::nullopt;
  } while (!last.figures->ok() && starts <= simulator.retries && !stop.load());
  std::error_code error;
  if (last.figures->ok()) {
    fs::remove_all(folder, error);
    return last.figures;
  }
  std::string reason = last.failure;
  if (starts > 1) reason += " (the last of " + std::to_string(starts) + " starts)";
  return failedRun(reason + "; its folder is kept: " + name);
}

void removeEmptyRunFolders(const std::string& outFolder) {
  std::error_code error;
  fs::remove(fs::path(outFolder) / kRunFoldersName, error);  // removes only an empty folder
}

}  // namespace experiment
