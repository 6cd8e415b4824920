// A walk of PROCESS_PLAN_STEP through a record source, as the screens' scans do on every
// keystroke: 100,000 rows, three fields read from each.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "base/paths.h"
#include "forms/messages.h"
#include "record_source/record_source.h"
#include "schema/schema_names.h"

namespace {

struct Plant {
  QTemporaryDir dir;
  bool ok = false;
  Plant() {
    paths::setDriveRoot(dir.path());
    const QString to = paths::localPath(QString::fromLatin1(paths::kDatabase));
    ok = QFile::copy(QStringLiteral(OSTREVAN_SHARED_DIR "/fixtures/jet4/ostrevan-100k.mdb"), to) &&
         QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
  }
};

// Whole numbers read through value(int), the fast path for UI-free scans.
void BM_WalkThreeFieldsByIndex(benchmark::State& state) {
  Plant plant;
  RecordSource source(QString::fromLatin1(schema::kProcessPlanStep));
  if (!plant.ok || !source.open()) {
    state.SkipWithError("cannot open the 100,000-step fixture");
    return;
  }
  const int id = source.fieldIndex(QString::fromLatin1(schema::kProcessPlanId));
  const int machine = source.fieldIndex(QString::fromLatin1(schema::kMachineId));
  const int part = source.fieldIndex(QString::fromLatin1(schema::kPartId));
  int64_t rows = 0;
  for (auto _ : state) {
    int64_t sum = 0;
    for (source.moveFirst(); !source.eof(); source.moveNext()) {
      sum += source.value(id).int_value() + source.value(machine).int_value() +
             source.value(part).int_value();
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_WalkThreeFieldsByIndex)->Unit(benchmark::kMillisecond);

// The same walk comparing a field's text form, as the part screen's step lists do.
void BM_WalkComparingText(benchmark::State& state) {
  Plant plant;
  RecordSource source(QString::fromLatin1(schema::kProcessPlanStep));
  if (!plant.ok || !source.open()) {
    state.SkipWithError("cannot open the 100,000-step fixture");
    return;
  }
  const QString wanted = QStringLiteral("7");
  const QString field = QString::fromLatin1(schema::kPartId);
  int64_t rows = 0;
  for (auto _ : state) {
    int matches = 0;
    for (source.moveFirst(); !source.eof(); source.moveNext()) {
      if (source.text(field) == wanted) ++matches;
      ++rows;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_WalkComparingText)->Unit(benchmark::kMillisecond);

// The engine's cursor alone, through the source's cursor(): what the source adds is the
// difference to the walk above.
void BM_WalkCursorGet(benchmark::State& state) {
  Plant plant;
  RecordSource source(QString::fromLatin1(schema::kProcessPlanStep));
  if (!plant.ok || !source.open()) {
    state.SkipWithError("cannot open the 100,000-step fixture");
    return;
  }
  jet::Cursor* c = source.cursor();
  const int id = source.fieldIndex(QString::fromLatin1(schema::kProcessPlanId));
  const int machine = source.fieldIndex(QString::fromLatin1(schema::kMachineId));
  const int part = source.fieldIndex(QString::fromLatin1(schema::kPartId));
  int64_t rows = 0;
  for (auto _ : state) {
    int64_t sum = 0;
    for (c->MoveFirst(); !c->at_end(); c->MoveNext()) {
      int64_t a = 0, b = 0, p = 0;
      c->GetInt(id, &a);
      c->GetInt(machine, &b);
      c->GetInt(part, &p);
      sum += a + b + p;
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_WalkCursorGet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  messages::setSink([](const QString&) {});  // an open failure is reported by SkipWithError
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
