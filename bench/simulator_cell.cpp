// Speed of the stand-in simulator on a ten-machine cell (bench/simulator_cell/), in parts per
// second, without and with breakdowns, and with what a watching window asks for. Peak memory and
// the comparison with the SimPy model are measured by simulator_compare.sh, on the `plant` program
// itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "simulator/input_files.h"
#include "simulator/plant_watcher.h"
#include "simulator/simulation.h"

namespace {

simulator::Cell tenMachineCell(bool breakdowns) {
  const std::string folder =
      (std::filesystem::path(__FILE__).parent_path() / "simulator_cell").string() + "/";
  auto types = simulator::readPartTypes(folder, 5, 10);
  if (!types) {
    std::fprintf(stderr, "%s\n", types.message().c_str());
    std::exit(1);
  }
  simulator::Cell cell;
  cell.machines = 10;
  cell.partTypes = types.value();
  for (int m = 1; m <= 10; ++m) cell.failureRates.push_back(breakdowns ? 0.005 + 0.001 * m : 0.0);
  return cell;
}

// `watched`: as `plant` runs with its window: progress counters, the larger chart and the whole
// run's summary.
void simulateCell(benchmark::State& state, bool breakdowns, bool watched = false) {
  const simulator::Cell cell = tenMachineCell(breakdowns);
  simulator::RunSettings settings;
  settings.parts = state.range(0);
  simulator::RunControl control;
  if (watched) {
    settings.control = &control;
    settings.detailBars = simulator::kWatchedDetailBars;
    settings.overviewStretches = simulator::kWatchedOverviewStretches;
  }
  std::int64_t events = 0;
  for (auto _ : state) {
    const simulator::RunResults results = simulator::simulate(cell, settings);
    events += results.events;
    benchmark::DoNotOptimize(results.makespan);
  }
  state.counters["parts/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

void BM_TenMachineCell(benchmark::State& state) { simulateCell(state, false); }
void BM_TenMachineCellWithBreakdowns(benchmark::State& state) { simulateCell(state, true); }
void BM_TenMachineCellWithBreakdownsWatched(benchmark::State& state) {
  simulateCell(state, true, true);
}

BENCHMARK(BM_TenMachineCell)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMachineCellWithBreakdowns)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMachineCellWithBreakdownsWatched)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
