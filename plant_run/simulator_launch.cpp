#include "plant_run/simulator_launch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <string>
#include <vector>

#include "base/paths.h"
#include "command_line/windows_command_line.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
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
  // The one set-up step that puts the stand-in simulator there.
  if (!info.exists()) {
    return QStringLiteral(
               "The simulator program %1 is missing (\"ostrevan-initdb --if-missing "
               "--with-stand-in-simulator\" installs the stand-in simulator there).")
        .arg(name);
  }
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

#ifdef Q_OS_WIN
RunEnd waitFor(const QString& program, const QStringList& arguments, const WaitedRun& how,
               int timeoutSeconds, const std::atomic<bool>& stop) {
  QProcess process;
  prepare(process, program, arguments);
  process.setProcessEnvironment(how.environment);
  if (!how.outputFile.isEmpty()) process.setStandardOutputFile(how.outputFile, QIODevice::Append);
  if (!how.errorFile.isEmpty()) process.setStandardErrorFile(how.errorFile, QIODevice::Append);
  RunEnd end;
  process.start();
  if (!process.waitForStarted(-1)) {
    end.error = process.errorString();
    return end;
  }
  const QDeadlineTimer deadline = timeoutSeconds > 0 ? QDeadlineTimer(timeoutSeconds * 1000LL)
                                                     : QDeadlineTimer(QDeadlineTimer::Forever);
  // Waits in short slices so that a stop is seen soon.
  while (!process.waitForFinished(50) && process.state() != QProcess::NotRunning) {
    const bool stopped = stop.load(std::memory_order_relaxed);
    if (stopped || deadline.hasExpired()) {
      process.kill();
      process.waitForFinished(-1);
      end.kind = stopped ? RunEnd::Kind::kStopped : RunEnd::Kind::kTimedOut;
      return end;
    }
  }
  end.kind =
      process.exitStatus() == QProcess::NormalExit ? RunEnd::Kind::kExited : RunEnd::Kind::kCrashed;
  end.exitCode = process.exitCode();
  return end;
}
#else
// posix_spawn rather than QProcess: it starts the program without copying this process's
// memory map (QProcess forks when the child needs a process group of its own, and forks from
// many threads at once stall one another and every thread of this process), and it puts the
// program in a process group of its own, so that a timeout or a stop ends what it started too.
RunEnd waitFor(const QString& program, const QStringList& arguments, const WaitedRun& how,
               int timeoutSeconds, const std::atomic<bool>& stop) {
  RunEnd end;
  std::vector<std::string> items{QFile::encodeName(program).toStdString()};
  for (const QString& argument : arguments)
    items.push_back(QFile::encodeName(argument).toStdString());
  std::vector<std::string> variables;
  for (const QString& variable : how.environment.toStringList())
    variables.push_back(variable.toLocal8Bit().toStdString());
  std::vector<char*> argv, envp;
  for (std::string& item : items) argv.push_back(item.data());
  argv.push_back(nullptr);
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const std::string output = QFile::encodeName(how.outputFile).toStdString();
  const std::string errors = QFile::encodeName(how.errorFile).toStdString();

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  const int flags = O_WRONLY | O_CREAT | O_APPEND;
  posix_spawn_file_actions_addopen(&files, 1, output.empty() ? "/dev/null" : output.c_str(), flags,
                                   0644);
  posix_spawn_file_actions_addopen(&files, 2, errors.empty() ? "/dev/null" : errors.c_str(), flags,
                                   0644);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    end.error = QString::fromLocal8Bit(std::strerror(started));
    return end;
  }

  // The end of the program is awaited on its pid file descriptor, in slices so that a stop is
  // seen soon; where the system has none, waitpid is polled.
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    const bool stopped = stop.load(std::memory_order_relaxed);
    if (ended < 0 || stopped ||
        (timeoutSeconds > 0 && std::chrono::steady_clock::now() >= deadline)) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (handle >= 0) ::close(handle);
      end.kind = stopped ? RunEnd::Kind::kStopped : RunEnd::Kind::kTimedOut;
      return end;
    }
    if (handle >= 0) {
      pollfd wait{handle, POLLIN, 0};
      ::poll(&wait, 1, 50);
    } else {
      ::usleep(2000);
    }
  }
  if (handle >= 0) ::close(handle);
  // Whatever the program left running in its group goes with it.
  ::kill(-pid, SIGKILL);
  if (WIFEXITED(status)) {
    end.kind = RunEnd::Kind::kExited;
    end.exitCode = WEXITSTATUS(status);
  } else {
    end.kind = RunEnd::Kind::kCrashed;
    end.exitCode = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return end;
}
#endif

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
