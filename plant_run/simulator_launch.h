// Starting the simulator: "c:/files/clear" without arguments, then "c:/files/plant" with the
// command line, each as a separate process that is not waited for and lives on after this
// program ends. Programs are started directly with their arguments as a list, never through a
// shell. On Windows the window opens minimised.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <atomic>
#include <vector>

#include "base/outcome.h"
#include "plant_run/simulator_command.h"

namespace simlaunch {

// Checks that both programs are there and can be run before starting either, so a missing
// program starts nothing. Gives the process ids, clear's then plant's.
Outcome<std::vector<qint64>> start(const simcommand::Command& command);

// A run waited for, as a batch of runs needs it: the same programs, arguments and window as
// start(), but "clear" (when `clear` names a program that is there) runs to its end first, then
// the simulator runs to its end, each in a process group of its own so that a stop or a timeout
// ends whatever the program started too.
struct WaitedRun {
  QString clear;                    // the local path of "clear", or empty: none
  QProcessEnvironment environment;  // the programs' whole environment
  QString outputFile, errorFile;    // where their standard output and error go (appended)
  int timeoutSeconds = 0;           // 0: no limit; else the simulator is killed after that long
};

struct RunEnd {
  enum class Kind { kExited, kCrashed, kTimedOut, kStopped, kNotStarted } kind = Kind::kNotStarted;
  int exitCode = 0;
  QString error;  // kNotStarted: why
};

// Returns when the simulator has ended, was killed after the timeout, or was killed because
// `stop` was set.
RunEnd runToEnd(const simcommand::Command& command, const WaitedRun& how,
                const std::atomic<bool>& stop);

}  // namespace simlaunch
