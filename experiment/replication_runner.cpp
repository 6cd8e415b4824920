#include "experiment/replication_runner.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "simulator/simulation.h"

namespace experiment {

RunFigures simulateRun(const SimulatorInput& input, std::uint64_t seed) {
  simulator::RunSettings settings;
  settings.parts = input.parts;
  settings.seed = seed;
  settings.meanRepairTime = input.meanRepairTime;
  settings.ganttBars = 0;  // no chart is drawn: keep the bars to the few the window always takes
  return figuresOf(simulator::simulate(input.cell, settings));
}

void runEach(const std::vector<PlannedRun>& runs, int threads, const std::atomic<bool>& stop,
             const RunDoer& doRun, const RunFinished& finished) {
  std::atomic<std::size_t> next{0};
  std::mutex handOver;
  const auto work = [&] {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const std::size_t index = next.fetch_add(1, std::memory_order_relaxed);
      if (index >= runs.size()) return;
      const PlannedRun& run = runs[index];
      const std::optional<RunFigures> figures = doRun(run);
      if (!figures) continue;
      const std::lock_guard<std::mutex> lock(handOver);
      finished(run, *figures);
    }
  };
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), runs.size());
  std::vector<std::thread> pool;
  for (std::size_t i = 1; i < count; ++i) pool.emplace_back(work);
  if (count > 0) work();  // this thread is one of the pool
  for (std::thread& thread : pool) thread.join();
}

void runReplications(const std::vector<Outcome<SimulatorInput>>& inputs,
                     const std::vector<PlannedRun>& runs, int threads,
                     const std::atomic<bool>& stop, const RunFinished& finished) {
  runEach(
      runs, threads, stop,
      [&](const PlannedRun& run) -> std::optional<RunFigures> {
        const Outcome<SimulatorInput>& input = inputs[run.scenario];
        return input ? simulateRun(input.value(), run.seed) : failedRun(messageOf(input));
      },
      finished);
}

}  // namespace experiment
