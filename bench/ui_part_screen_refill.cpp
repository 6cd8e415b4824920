// One refill of the part screen's step lists, as one keystroke in the part ID box causes it,
// over the 100,000 steps of the large plant fixture.
//
//   StepScan     every PROCESS_PLAN_STEP row read once through the engine and the part's steps
//                kept: what a refill costs when the file may have changed since the last one
//   Keystroke    the whole keystroke on the real screen over a file nobody writes meanwhile:
//                Text1 changes, the steps held in memory are filtered, the four lists filled
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "base/paths.h"
#include "forms/messages.h"
#include "record_source/record_source.h"
#include "records/part_screen.h"
#include "records/step_list.h"

namespace {

const char kFixture[] = OSTREVAN_SHARED_DIR "/fixtures/jet4/ostrevan-100k.mdb";

// A drive C holding a writable copy of the large fixture as the plant database.
struct LargePlant {
  QTemporaryDir dir;
  bool ok = false;
  LargePlant() {
    if (!dir.isValid() || !QFile::exists(QString::fromLatin1(kFixture))) return;
    paths::setDriveRoot(dir.path());
    const QString target = paths::localPath(QString::fromLatin1(paths::kDatabase));
    ok = QFile::copy(QString::fromLatin1(kFixture), target) &&
         QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
  }
};

void StepScan(benchmark::State& state) {
  LargePlant plant;
  if (!plant.ok) {
    state.SkipWithError("the large fixture is absent");
    return;
  }
  RecordSource steps(QStringLiteral("PROCESS_PLAN_STEP"));
  if (!steps.open() || !steps.cursor()) {
    state.SkipWithError(qPrintable(steps.errorText()));
    return;
  }
  const QString ids[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123")};
  int found = 0;
  int k = 0;
  for (auto _ : state) {
    StepRows rows;
    const jet::Status status = findStepsOfPart(*steps.cursor(), ids[k++ % 3], &rows);
    if (!status.ok()) state.SkipWithError(status.message().c_str());
    found = rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["steps_listed"] = found;
}
BENCHMARK(StepScan)->Unit(benchmark::kMillisecond);

void Keystroke(benchmark::State& state) {
  LargePlant plant;
  if (!plant.ok) {
    state.SkipWithError("the large fixture is absent");
    return;
  }
  messages::setSink([&state](const QString& text) { state.SkipWithError(qPrintable(text)); });
  auto screen = std::make_unique<PartScreen>();
  QLineEdit* text1 = screen->findChild<QLineEdit*>(QStringLiteral("Text1"));
  // The first part's ID with a 2 typed after it, and erased again: each change is one refill.
  const QString shown = text1->text();
  const QString texts[] = {shown + QLatin1Char('2'), shown};
  int k = 0;
  for (auto _ : state) text1->setText(texts[k++ % 2]);
  text1->setText(shown);  // nothing typed stays, so closing writes nothing
  screen.reset();
  messages::setSink({});
}
BENCHMARK(Keystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
