// The window of a `plant` run, titled "Plant simulation".
//
// While the run goes on: the command line, the input files read, a progress bar of parts
// finished out of parts to simulate with the time taken and an estimate of the time left, and
// "Stop", which ends the run early; its results are still written and shown, marked as stopped.
// When the run has ended: its figures, the machines' utilisation as a bar chart, the Gantt
// chart, and the files written with a button that opens their folder. A run that cannot be
// simulated shows why, as the log says it.
//
// The window runs on its process's main thread; the simulation runs apart from it. The window
// looks at the run on a timer, 20 times a second, and never makes the run wait: closing the
// window while the run goes on stops it as "Stop" does.
#pragma once

#include <QMainWindow>
#include <functional>

#include "simulator/window/window_watcher.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QUrl;
class QChartView;

namespace simulator {

class GanttView;
struct ResultsView;
struct ShownTable;

class PlantWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `closeWhenDone`: the window closes by itself once the run has ended (for scripted runs).
  PlantWindow(WindowWatcher& watcher, bool closeWhenDone, QWidget* parent = nullptr);
  ~PlantWindow() override;

  // Looks at the run now (the timer does so 20 times a second).
  void refresh();

  // How "Open folder" and a double click on a file ask the desktop to open a file by its URL;
  // false when it could not. Tests put their own in place; an empty one restores the desktop's.
  using DesktopOpener = std::function<bool(const QUrl&)>;
  static void setDesktopOpener(DesktopOpener opener);

 signals:
  void runEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showState(const RunState& state);
  void showProgress();
  void showResults(const RunState& state);
  void showProblem(const QString& heading, const QString& message, const RunState& state);
  QWidget* resultsPage();
  QWidget* ganttPage();
  QWidget* runPage();
  void fillTable(QTableWidget* table, const ShownTable& shown);
  void showWritten(const RunState& state);
  // Opens `path` (relative to the working folder, or full) on the desktop, or says in the
  // window that it could not.
  void openOnDesktop(const QString& path);
  void stop();

  WindowWatcher& watcher_;
  bool closeWhenDone_;
  std::uint64_t seenVersion_ = ~std::uint64_t{0};
  RunState state_;
  bool ended_ = false;

  QTimer* timer_;
  QLabel* heading_;
  QProgressBar* progress_;
  QLabel* progressText_;
  QPushButton* stop_;
  QTabWidget* tabs_;
  QWidget* results_;
  QWidget* gantt_;
  // The run page.
  QLabel* commandLine_;
  QListWidget* inputFiles_;
  QLabel* problem_;
  QListWidget* written_;
  QPushButton* openFolder_;
  QLabel* openProblem_;
  // The results page.
  QLabel* figures_;
  QLabel* notes_;
  QTableWidget* partTypes_;
  QTableWidget* machines_;
  QChartView* chart_;
  GanttView* ganttView_;
};

// "1:05" or "1:02:05" for people; "less than a second" below one.
QString durationText(double seconds);

}  // namespace simulator
