// Starting the simulator: "c:/files/clear" without arguments, then "c:/files/plant" with the
// command line, each as a separate process that is not waited for and lives on after this
// program ends. Programs are started directly with their arguments as a list, never through a
// shell. On Windows the window opens minimised.
#pragma once

#include <QString>
#include <vector>

#include "simulation/simulator_command.h"

namespace simlaunch {

struct Started {
  std::vector<qint64> processIds;  // clear's, then plant's
  QString failure;                 // empty when both started; else a complete message
  bool ok() const { return failure.isEmpty(); }
};

// Checks that both programs are there and can be run before starting either, so a missing
// program starts nothing. `command` must be ok().
Started start(const simcommand::Command& command);

}  // namespace simlaunch
