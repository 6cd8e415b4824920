#include "simulator/window/window_watcher.h"

#include <utility>

namespace simulator {

template <class Change>
void WindowWatcher::update(Change change) {
  std::function<void()> onChange;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    change(state_);
    onChange = onChange_;
  }
  version_.fetch_add(1, std::memory_order_release);
  if (onChange) onChange();
}

void WindowWatcher::setOnChange(std::function<void()> onChange) {
  std::lock_guard<std::mutex> hold(mutex_);
  onChange_ = std::move(onChange);
}

void WindowWatcher::started(const std::string& commandLine) {
  update([&](RunState& s) { s.commandLine = commandLine; });
}

void WindowWatcher::usingFolder(const std::string& folder, bool busy) {
  update([&](RunState& s) {
    if (busy) s.phase = RunPhase::Waiting;
    s.folder = folder;
  });
}

void WindowWatcher::failed(const std::string& message) {
  update([&](RunState& s) {
    s.phase = RunPhase::Failed;
    s.message = message;
  });
}

void WindowWatcher::nothingToSimulate(const std::string& reason) {
  update([&](RunState& s) {
    s.phase = RunPhase::NothingToSimulate;
    s.message = reason;
  });
}

void WindowWatcher::simulating(const PreparedRun& run) {
  update([&](RunState& s) {
    s.phase = RunPhase::Simulating;
    s.inputFiles = run.inputFiles;
    s.description = run.description;
    s.simulationStart = std::chrono::steady_clock::now();
  });
}

void WindowWatcher::finished(RunResults&& results, double seconds, const std::string& folder,
                             const std::vector<std::string>& written) {
  update([&](RunState& s) {
    s.phase = RunPhase::Finished;
    s.results = std::make_shared<const RunResults>(std::move(results));
    s.seconds = seconds;
    s.folder = folder;
    s.written = written;
  });
}

RunState WindowWatcher::state() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return state_;
}

}  // namespace simulator
