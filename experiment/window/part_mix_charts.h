// The two charts of the Part Mix Experiment window (Qt Charts): the ranking, each combination's
// mean with its 95 % interval as a whisker, best at the top; and the busy share of each of the
// cell's machines for one combination (the best, or the one chosen in the ranking), working and
// under repair stacked.
#pragma once

#include <QWidget>

#include "experiment/experiment_results.h"

class QChartView;

class PartMixCharts : public QWidget {
  Q_OBJECT

 public:
  explicit PartMixCharts(QWidget* parent = nullptr);

  void show(const experiment::ExperimentResults& results);
  // The machines chart for the combination at `rankingIndex` of the ranking.
  void showMachines(const experiment::ExperimentResults& results, std::size_t rankingIndex);
  void clear();

 private:
  QChartView* ranking_ = nullptr;
  QChartView* machines_ = nullptr;
};
