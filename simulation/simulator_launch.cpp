#include "simulation/simulator_launch.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <string>
#include <vector>

#include "base/paths.h"
#include "simulation/windows_command_line.h"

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

bool startDetached(const QString& program, const QStringList& arguments, qint64* pid,
                   QString* error) {
  QProcess process;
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
  if (process.startDetached(pid)) return true;
  *error = process.errorString();
  return false;
}

}  // namespace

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
