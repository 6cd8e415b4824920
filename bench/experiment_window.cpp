// The desktop program's Part Mix Experiment window against ostrevan-experiment with the same
// arguments: the demo plant, cell 4, every combination of 2 or 3 of its part types (10), 10
// replications of 20,000 parts, on every core. Each round times the command (in-process, a fresh
// output folder each time, so it makes every run) and the window (Run clicked, timed until its
// ranking is shown, offscreen), one after the other, each first in turn, so both meet the same
// load of the machine.
//
// Figures: the command's and the window's seconds per experiment and their ratio (window /
// command; goal: at most 1, the window no slower).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "experiment/experiment_program.h"
#include "experiment/window/part_mix_window.h"
#include "tools/demo_database.h"

namespace {

constexpr int kReplications = 10;
const char* const kParts = "20000";

QTemporaryDir* folder = nullptr;
std::string database;

double commandSeconds(int round) {
  const std::string out = folder->path().toStdString() + "/out" + std::to_string(round);
  std::FILE* sink = std::tmpfile();
  const auto start = std::chrono::steady_clock::now();
  const int code = experiment::runExperiment(
      {"--database", database, "--cell", "4", "--types", "2-3", "--replications",
       std::to_string(kReplications), "--parts", kParts, "--out", out},
      sink, sink);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fclose(sink);
  if (code != 0) std::abort();
  return seconds;
}

double windowSeconds() {
  PartMixRequest request;
  request.cell = QStringLiteral("4");
  request.description = QStringLiteral("Assembly line");
  request.legalParts = {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("6"),
                        QStringLiteral("8")};
  auto* window = new PartMixWindow(request, database);
  window->findChild<QSpinBox*>(QStringLiteral("fewestTypes"))->setValue(2);
  window->findChild<QSpinBox*>(QStringLiteral("mostTypes"))->setValue(3);
  window->findChild<QSpinBox*>(QStringLiteral("replications"))->setValue(kReplications);
  window->findChild<QLineEdit*>(QStringLiteral("parts"))->setText(QString::fromLatin1(kParts));
  window->show();
  QCoreApplication::processEvents();
  const auto start = std::chrono::steady_clock::now();
  window->findChild<QPushButton*>(QStringLiteral("run"))->click();
  while (!window->results()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (window->results()->ranking.size() != 10) std::abort();
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return seconds;
}

void BM_WindowAgainstCommand(benchmark::State& state) {
  double command = 0, window = 0;
  int round = 0;
  for (auto _ : state) {
    // In turn first, so that a drift of the machine's speed falls on both alike.
    double c = 0, w = 0;
    if (round % 2 == 0) {
      c = commandSeconds(round);
      w = windowSeconds();
    } else {
      w = windowSeconds();
      c = commandSeconds(round);
    }
    ++round;
    command += c;
    window += w;
    state.SetIterationTime(w);
  }
  state.counters["command_s"] = command / round;
  state.counters["window_s"] = window / round;
  state.counters["window_over_command"] = window / command;
}
BENCHMARK(BM_WindowAgainstCommand)->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                 : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  QTemporaryDir dir;
  folder = &dir;
  database = dir.path().toStdString() + "/demo.mdb";
  if (!demo::CreateDemoDatabase(database, false).ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
