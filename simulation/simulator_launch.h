// Starting the simulator: "c:/files/clear" without arguments, then "c:/files/plant" with the
// command line, each as a separate process that is not waited for and lives on after this
// program ends. Programs are started directly with their arguments as a list, never through a
// shell. On Windows the window opens minimised.
#pragma once

#include <QString>
#include <vector>

#include "base/outcome.h"
#include "simulation/simulator_command.h"

namespace simlaunch {

// Checks that both programs are there and can be run before starting either, so a missing
// program starts nothing. Gives the process ids, clear's then plant's.
Outcome<std::vector<qint64>> start(const simcommand::Command& command);

}  // namespace simlaunch
