// The selection screen's two heavy actions over the 100,000 steps of ostrevan-100k.mdb:
// "SELECT  CELL" (the legal-parts scan through the screen's record sources, and the whole click)
// and "CREATE INPUTS FOR THIS COMBINATION" for ten part types (FINAL emptied and refilled).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "base/paths.h"
#include "forms/messages.h"
#include "plant_run/legal_parts.h"
#include "plant_run/run_table_generation.h"
#include "record_source/record_source.h"
#include "schema/schema_names.h"
#include "selection_screens/cell_selection_screen.h"

namespace {

// A fresh copy of a fixture as drive C's database; false when the fixture is absent.
bool useFixtureCopy(QTemporaryDir& drive, benchmark::State& state,
                    const char* name = "ostrevan-100k.mdb") {
  const QString fixture =
      QStringLiteral(OSTREVAN_SHARED_DIR "/fixtures/jet4/") + QString::fromLatin1(name);
  if (!QFile::exists(fixture)) {
    state.SkipWithError("a fixture is absent");
    return false;
  }
  paths::setDriveRoot(drive.path());
  const QString target = paths::localPath(QString::fromLatin1(paths::kDatabase));
  QDir().mkpath(QFileInfo(target).path());
  QFile::remove(target);
  if (!QFile::copy(fixture, target) ||
      !QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
    state.SkipWithError("cannot copy the fixture");
    return false;
  }
  return true;
}

void BM_SelectCellScan(benchmark::State& state) {
  QTemporaryDir drive;
  if (!useFixtureCopy(drive, state)) return;
  RecordSource xref(QString::fromLatin1(schema::kMachineCellXref));
  RecordSource steps(QString::fromLatin1(schema::kProcessPlanStep));
  if (!xref.open() || !steps.open()) {
    state.SkipWithError("cannot open the record sources");
    return;
  }
  size_t legal = 0;
  for (auto _ : state) {
    const Outcome<legalparts::CellScan> scan =
        legalparts::scanCell(*xref.cursor(), *steps.cursor(), QStringLiteral("3"));
    legal = scan ? scan->parts.size() : 0;
    benchmark::DoNotOptimize(legal);
  }
  state.counters["legal_parts"] = static_cast<double>(legal);
}
BENCHMARK(BM_SelectCellScan)->Unit(benchmark::kMillisecond);

void BM_SelectCellClick(benchmark::State& state) {
  QTemporaryDir drive;
  if (!useFixtureCopy(drive, state)) return;
  QStringList shown;
  messages::setSink([&](const QString& text) { shown << text; });
  {
    CellSelectionScreen screen;
    auto* button = screen.findChild<QPushButton*>(QStringLiteral("Command1"));
    for (auto _ : state) button->click();
    state.counters["messages"] = static_cast<double>(shown.size());
  }
  messages::setSink({});
}
BENCHMARK(BM_SelectCellClick)->Unit(benchmark::kMillisecond);

// CREATE INPUTS for `combination`, again and again: each pass deletes the records the pass
// before saved, and saves them anew.
void createInputs(benchmark::State& state, const char* fixture,
                  const std::vector<int16_t>& combination) {
  QTemporaryDir drive;
  if (!useFixtureCopy(drive, state, fixture)) return;
  RecordSource steps(QString::fromLatin1(schema::kProcessPlanStep));
  RecordSource final(QString::fromLatin1(schema::kFinal));
  if (!steps.open() || !final.open()) {
    state.SkipWithError("cannot open the record sources");
    return;
  }
  int records = 0;
  for (auto _ : state) {
    const Outcome<int> g =
        runtable::generate(*steps.cursor(), *final.database(), combination, QStringLiteral("3"));
    if (!g) {
      state.SkipWithError(g.message().toStdString().c_str());
      break;
    }
    records = *g;
  }
  state.counters["records"] = records;
}

// Ten part types of about 300 steps each in the 100,000 steps: some 3,000 records.
void BM_CreateInputsTenPartTypes(benchmark::State& state) {
  createInputs(state, "ostrevan-100k.mdb", {3, 7, 12, 45, 101, 150, 200, 250, 300, 327});
}
BENCHMARK(BM_CreateInputsTenPartTypes)->Unit(benchmark::kMillisecond);

// Ten part types of the small plant, a run table of the size the simulator takes (at most ten
// steps per part type).
void BM_CreateInputsTenPartTypesSmallPlant(benchmark::State& state) {
  createInputs(state, "ostrevan-small.mdb", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}
BENCHMARK(BM_CreateInputsTenPartTypesSmallPlant)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
