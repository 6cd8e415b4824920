#include "experiment/stop_request.h"

#include <csignal>

namespace experiment {

namespace {

std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void onInterrupt(int signal) {
  stopFlag.store(true);
  std::signal(signal, SIG_DFL);  // the next one ends the program
}

}  // namespace

std::atomic<bool>& stopRequested() { return stopFlag; }

void watchInterrupts() {
  stopFlag.store(false);
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
}

void stopWatchingInterrupts() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace experiment
