// Ctrl-C during an experiment: the first one asks the experiment to stop (no further run
// starts, the runs under way finish and are kept, the result files are written from the
// finished runs); a second one ends the program at once, as Ctrl-C does by default.
#pragma once

#include <atomic>

namespace experiment {

// Set by the first Ctrl-C once watchInterrupts() was called.
std::atomic<bool>& stopRequested();

// Installs the handler for SIGINT (and SIGTERM, which stops the same way).
void watchInterrupts();
// Gives both signals their default handling back.
void stopWatchingInterrupts();

}  // namespace experiment
