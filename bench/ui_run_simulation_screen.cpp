// The Run Simulation screen's work without the database: collecting a full run table (ten
// part types of ten steps) and writing its twenty input files, and gathering the command line
// from a long run table.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "base/paths.h"
#include "plant_run/final_table.h"
#include "plant_run/input_files.h"
#include "plant_run/simulator_command.h"

namespace {

std::vector<finaltable::Record> fullRunTable() {
  std::vector<finaltable::Record> records;
  for (int type = 1; type <= 10; ++type) {
    for (int step = 1; step <= 10; ++step) {
      records.push_back({finaltable::WholeField::of(static_cast<int16_t>(type * 100 + step % 3)),
                         finaltable::WholeField::of(static_cast<int16_t>(step)),
                         finaltable::WholeField::of(static_cast<int16_t>(step * 7))});
    }
  }
  return records;
}

void BM_CollectFullRunTable(benchmark::State& state) {
  const auto records = fullRunTable();
  for (auto _ : state) benchmark::DoNotOptimize(finaltable::collectPartTypes(records));
}
BENCHMARK(BM_CollectFullRunTable);

void BM_WriteInputFilesOfFullRun(benchmark::State& state) {
  QTemporaryDir drive;
  paths::setDriveRoot(drive.path());
  const auto partTypes = *finaltable::collectPartTypes(fullRunTable());
  for (auto _ : state) {
    const auto outcome = inputfiles::writeAll(partTypes);
    if (!outcome.ok()) state.SkipWithError(outcome.message().toStdString().c_str());
  }
  paths::setDriveRoot(QString());
}
BENCHMARK(BM_WriteInputFilesOfFullRun)->Unit(benchmark::kMicrosecond);

void BM_RunValuesOverLongRunTable(benchmark::State& state) {
  std::vector<finaltable::Record> records(
      static_cast<size_t>(state.range(0)),
      {finaltable::WholeField::of(101), finaltable::WholeField::of(4),
       finaltable::WholeField::of(1)});
  for (auto _ : state)
    benchmark::DoNotOptimize(simcommand::runValues(QStringLiteral("100"), records));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunValuesOverLongRunTable)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
