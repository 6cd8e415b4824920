// The Part Mix Experiment window: every combination of the selected cell's legal part types run
// on the simulator's model, ranked, and the chosen one handed back to the selection screen.
//
// It runs the experiment library that ostrevan-experiment runs (experiment_session.h) on a
// worker thread of its own, so the window and the screens stay usable while it runs; the
// worker reads the database read-only and reports to the window through queued calls. Only the
// worker touches the session while it runs; the window reads it once the worker has ended.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "experiment/experiment_session.h"
#include "plant_run/part_mix_request.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QTableWidget;
class PartMixCharts;

class PartMixWindow : public QWidget {
  Q_OBJECT

 public:
  // `databasePath` is the local path of the plant database, opened read-only.
  PartMixWindow(PartMixRequest request, std::string databasePath, QWidget* parent = nullptr);
  ~PartMixWindow() override;

  // The results of the last run, or null before one has finished.
  const experiment::ExperimentResults* results() const;
  bool running() const { return worker_.joinable() && !finished_; }
  // Writes the HTML page of the last run's results; false, with the reason shown, when it cannot.
  bool saveReport(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void run();           // "Run"
  void stop();          // "Stop"
  void useMix();        // "Use this mix"
  void saveReportAs();  // "Save report..."

 private:
  void buildControls();
  void describeCell();
  void showProgress();
  void workerEnded(const QString& refusal);
  void showResults();
  void joinWorker();
  int selectedRanking() const;  // index into the ranking of the chosen row (0: the best)

  PartMixRequest request_;
  std::string database_;

  QLabel* cell_ = nullptr;
  QLabel* machines_ = nullptr;
  QLabel* parts_ = nullptr;
  QSpinBox* fewest_ = nullptr;
  QSpinBox* most_ = nullptr;
  QSpinBox* replications_ = nullptr;
  QLineEdit* partsPerRun_ = nullptr;
  QComboBox* measure_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* stop_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* verdict_ = nullptr;
  QTableWidget* ranking_ = nullptr;
  PartMixCharts* charts_ = nullptr;
  QPushButton* useMix_ = nullptr;
  QPushButton* save_ = nullptr;

  std::shared_ptr<experiment::ExperimentSession> session_;
  std::thread worker_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<std::size_t> runsDone_{0};
  std::atomic<std::size_t> runsTotal_{0};
  QElapsedTimer runClock_;
  QTimer* progressTimer_ = nullptr;
  bool finished_ = true;
  bool haveResults_ = false;
};
