#include "simulation/simulator_launch.h"

#include <QDir>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QProcess>
#include <string>
#include <vector>

#include "base/paths.h"
#include "simulation/windows_command_line.h"

#ifndef Q_OS_WIN
#include <signal.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace simlaunch {

namespace {

// Why the program at `localPath` cannot be started, or an empty text when it can.
QString programFault(const QString& fixedPath, const QString& localPath) {
#ifdef Q_OS_WIN
  // Windows runs "plant.exe" for a program named "plant" without an extension.
  const QFileInfo info(QFileInfo(localPath).suffix().isEmpty() ? localPath + QStringLiteral(".exe")
                                                               : localPath);
#else
  const QFileInfo info(localPath);
#endif
  const QString shown = QDir::toNativeSeparators(localPath);
  const QString name = fixedPath == QDir::fromNativeSeparators(localPath)
                           ? fixedPath
                           : QStringLiteral("%1 (%2)").arg(fixedPath, shown);
  if (!info.exists()) return QStringLiteral("The simulator program %1 is missing.").arg(name);
  if (!info.isFile()) return QStringLiteral("The simulator program %1 is not a file.").arg(name);
  if (!info.isExecutable())
    return QStringLiteral("The simulator program %1 cannot be run: it is not executable.")
        .arg(name);
  return QString();
}

// The program and its arguments as the simulator receives them on every system.
void prepare(QProcess& process, const QString& program, const QStringList& arguments) {
  process.setProgram(program);
#ifdef Q_OS_WIN
  // Each argument quoted by the rule the started program splits its command line with, so a
  // failure rate with a blank or an empty one arrives as one argument; and a minimised window
  // that takes the focus.
  std::vector<std::string> items;
  for (const QString& argument : arguments) items.push_back(argument.toStdString());
  process.setNativeArguments(QString::fromStdString(cmdline::joinArguments(items)));
  process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
    args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
    args->startupInfo->wShowWindow = SW_SHOWMINIMIZED;
  });
#else
  process.setArguments(arguments);
#endif
  process.setStandardInputFile(QProcess::nullDevice());
}

bool startDetached(const QString& program, const QStringList& arguments, qint64* pid,
                   QString* error) {
  QProcess process;
  prepare(process, program, arguments);
  if (process.startDetached(pid)) return true;
  *error = process.errorString();
  return false;
}

// Kills the program and everything in its process group.
void killAll(QProcess& process) {
#ifndef Q_OS_WIN
  if (process.processId() > 0) ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
#endif
  process.kill();
  process.waitForFinished(-1);
}

RunEnd waitFor(const QString& program, const QStringList& arguments, const WaitedRun& how,
               int timeoutSeconds, const std::atomic<bool>& stop) {
  QProcess process;
  prepare(process, program, arguments);
  process.setProcessEnvironment(how.environment);
  if (!how.outputFile.isEmpty()) process.setStandardOutputFile(how.outputFile, QIODevice::Append);
  if (!how.errorFile.isEmpty()) process.setStandardErrorFile(how.errorFile, QIODevice::Append);
#ifndef Q_OS_WIN
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
  RunEnd end;
  process.start();
  if (!process.waitForStarted(-1)) {
    end.error = process.errorString();
    return end;
  }
  QDeadlineTimer deadline = timeoutSeconds > 0 ? QDeadlineTimer(timeoutSeconds * 1000LL)
                                               : QDeadlineTimer(QDeadlineTimer::Forever);
  // Waits in short slices so that a stop is seen soon.
  while (!process.waitForFinished(50)) {
    if (process.state() == QProcess::NotRunning) break;
    if (stop.load(std::memory_order_relaxed)) {
      killAll(process);
      end.kind = RunEnd::Kind::kStopped;
      return end;
    }
    if (deadline.hasExpired()) {
      killAll(process);
      end.kind = RunEnd::Kind::kTimedOut;
      return end;
    }
  }
  end.kind = process.exitStatus() == QProcess::NormalExit ? RunEnd::Kind::kExited
                                                          : RunEnd::Kind::kCrashed;
  end.exitCode = process.exitCode();
  return end;
}

}  // namespace

RunEnd runToEnd(const simcommand::Command& command, const WaitedRun& how,
                const std::atomic<bool>& stop) {
  if (!how.clear.isEmpty() && programFault(how.clear, how.clear).isEmpty()) {
    const RunEnd cleared = waitFor(how.clear, {}, how, how.timeoutSeconds, stop);
    if (cleared.kind == RunEnd::Kind::kStopped || cleared.kind == RunEnd::Kind::kNotStarted)
      return cleared;
  }
  const QString fault = programFault(command.program, command.program);
  if (!fault.isEmpty()) {
    RunEnd end;
    end.error = fault;
    return end;
  }
  return waitFor(command.program, command.arguments, how, how.timeoutSeconds, stop);
}

Outcome<std::vector<qint64>> start(const simcommand::Command& command) {
  const QString clearFixed = QString::fromLatin1(paths::kClearProgram);
  const QString clear = paths::localPath(clearFixed);
  const QString plantFixed = QString::fromLatin1(paths::kPlantProgram);
  for (const auto& [fixed, local] :
       {std::pair{clearFixed, clear}, std::pair{plantFixed, command.program}}) {
    const QString fault = programFault(fixed, local);
    if (!fault.isEmpty()) return fail(fault + QStringLiteral(" Nothing was started."));
  }

  std::vector<qint64> processIds;
  qint64 pid = 0;
  QString error;
  if (!startDetached(clear, {}, &pid, &error)) {
    return fail(
        QStringLiteral("The simulator program %1 could not be started: %2. Nothing was started.")
            .arg(clearFixed, error));
  }
  processIds.push_back(pid);
  if (!startDetached(command.program, command.arguments, &pid, &error)) {
    return fail(
        QStringLiteral("%1 was started, but the simulator program %2 could not be started: %3. "
                       "The simulation did not run.")
            .arg(clearFixed, plantFixed, error));
  }
  processIds.push_back(pid);
  return processIds;
}

}  // namespace simlaunch
