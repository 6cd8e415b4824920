// The desktop program's Part Mix Experiment window against ostrevan-experiment with the same
// arguments: the demo plant, cell 4, every combination of 2 or 3 of its part types (10), 10 and
// 100 replications of 20,000 parts, on every core. Each round times the command (in-process, a fresh
// output folder each time, so it makes every run) and the window (Run clicked, timed until its
// ranking is shown, offscreen), one after the other, each first in turn, so both meet the same
// load of the machine.
//
// Figures: the command's and the window's seconds per experiment and their ratio (window /
// command; goal: at most 1, the window no slower). Besides the runs, the command writes its
// files and the window fills its table and draws its two charts: a cost of its own that does not
// grow with the runs, which the larger experiment shows apart from the runs.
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
#include <filesystem>
#include <thread>

#include "experiment/experiment_program.h"
#include "experiment/window/part_mix_window.h"
#include "tools/demo_database.h"

namespace {

const char* const kParts = "20000";

QTemporaryDir* folder = nullptr;
std::string database;

double commandSeconds(int round, int replications) {
  // A folder of its own per experiment size too: a folder left by a smaller experiment holds its
  // runs in its run store, which the command takes instead of making them again.
  const std::string out = folder->path().toStdString() + "/out" + std::to_string(replications) +
                          "-" + std::to_string(round);
  if (std::filesystem::exists(out)) std::abort();
  std::FILE* sink = std::tmpfile();
  const auto start = std::chrono::steady_clock::now();
  int code = 0;
  std::thread([&] {
    code = experiment::runExperiment(
        {"--database", database, "--cell", "4", "--types", "2-3", "--replications",
         std::to_string(replications), "--parts", kParts, "--out", out},
        sink, sink);
  }).join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fclose(sink);
  if (code != 0) std::abort();
  return seconds;
}

double windowSeconds(int replications) {
  PartMixRequest request;
  request.cell = QStringLiteral("4");
  request.description = QStringLiteral("Assembly line");
  request.legalParts = {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("6"),
                        QStringLiteral("8")};
  auto* window = new PartMixWindow(request, database);
  window->findChild<QSpinBox*>(QStringLiteral("fewestTypes"))->setValue(2);
  window->findChild<QSpinBox*>(QStringLiteral("mostTypes"))->setValue(3);
  window->findChild<QSpinBox*>(QStringLiteral("replications"))->setValue(replications);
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
  const int replications = static_cast<int>(state.range(0));
  double command = 0, window = 0;
  int round = 0;
  for (auto _ : state) {
    // In turn first, so that a drift of the machine's speed falls on both alike.
    double c = 0, w = 0;
    if (round % 2 == 0) {
      c = commandSeconds(round, replications);
      w = windowSeconds(replications);
    } else {
      w = windowSeconds(replications);
      c = commandSeconds(round, replications);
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
BENCHMARK(BM_WindowAgainstCommand)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);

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
