/*
 * Draws experiment results into two chart views that stay in place while their charts are
 * replaced. Each drawing starts from freshChart(), so no series or axis of an earlier result
 * survives, and an early return leaves an empty chart rather than a stale one. The widget keeps no
 * results: callers pass them in for every drawing, and they are read during that call alone.
 * show() draws the ranking and the first combination's machines, and showMachines() later redraws
 * the second view by itself.
 */
#include "experiment/window/part_mix_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QHorizontalStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "experiment/plant_names.h"

namespace {

using experiment::ExperimentResults;
using experiment::Summary;

// Further combinations are left out of the chart so that the row labels keep room.
constexpr std::size_t kRankingShown = 15;  // combinations in the ranking chart

QChartView* chartView(QWidget* parent, const char* name) {
  auto* view = new QChartView(new QChart, parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(260);
  return view;
}

// Replaces the chart shown in `view` by a new, empty one titled `title`.
QChart* freshChart(QChartView* view, const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->legend()->setAlignment(Qt::AlignBottom);
  // setChart() gives the view the new chart and leaves the old one to the caller, so it is deleted
  // here, after the view has let go of it.
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
  return chart;
}

// Each combination's mean as a point and its interval as a whisker, best at the top.
void drawRanking(QChartView* view, const ExperimentResults& results) {
  const experiment::Measure measure = results.settings.measure;
  QChart* chart = freshChart(
      view, QStringLiteral("Ranking by %1 (%2)")
                .arg(QString::fromLatin1(experiment::measureTitle(measure)),
                     QString::fromLatin1(experiment::measureUnit(measure))));
  // Combinations without a finite mean are skipped and do not use up one of the 15 places. The
  // ranking's order is kept, and the pointers stay valid only as long as `results` does.
  std::vector<const Summary*> shown;
  for (const Summary& s : results.ranking) {
    if (shown.size() < kRankingShown && std::isfinite(s.of(measure).mean)) shown.push_back(&s);
  }
  if (shown.empty()) return;
  auto* means = new QScatterSeries;
  means->setName(results.settings.replications > 1
                     ? QStringLiteral("mean, whiskers: 95 % interval")
                     : QStringLiteral("the single run (no interval)"));
  means->setMarkerSize(9);
  auto* yAxis = new QCategoryAxis;
  yAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  auto* xAxis = new QValueAxis;
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  // Both start at 0, so the axis includes zero; `low` drops below it only when a whisker does.
  double low = 0, high = 0;
  const double rows = static_cast<double>(shown.size());
  for (std::size_t r = 0; r < shown.size(); ++r) {
    const Summary& s = *shown[r];
    const experiment::Interval& i = s.of(measure);
    // Rows count down from the top: of 4 shown, the first sits at y = 4 and the last at y = 1,
    // inside the axis range 0.5 to 4.5 set below.
    const double y = rows - static_cast<double>(r);
    means->append(i.mean, y);
    high = std::max(high, i.mean);
    // A single replication has a NaN half-width and equal values have 0; neither gets a whisker.
    if (i.defined() && i.halfWidth > 0) {
      auto* whisker = new QLineSeries;
      whisker->append(i.low(), y);
      whisker->append(i.high(), y);
      // The series must be in the chart before its axes can be attached and before it has a legend
      // marker to hide.
      chart->addSeries(whisker);
      whisker->setPen(QPen(Qt::black, 2));  // after addSeries, which gives it the theme's colour
      whisker->attachAxis(xAxis);
      whisker->attachAxis(yAxis);
      chart->legend()->markers(whisker).first()->setVisible(false);
      high = std::max(high, i.high());
      low = std::min(low, i.low());
    }
  }
  // A category axis takes its labels in increasing order of value: from the bottom up.
  for (std::size_t r = shown.size(); r-- > 0;) {
    yAxis->append(QString::fromStdString(results.scenarios[shown[r]->scenario].name),
                  rows - static_cast<double>(r));
  }
  chart->addSeries(means);
  means->attachAxis(xAxis);
  means->attachAxis(yAxis);
  xAxis->setRange(low, high * 1.05);
  xAxis->applyNiceNumbers();
  xAxis->setTitleText(QString::fromLatin1(experiment::measureUnit(measure)));
  yAxis->setRange(0.5, rows + 0.5);
}

// The busy share of each of the cell's machines for one combination: working below, under
// repair above; a machine the combination does not use is labelled idle.
void drawMachines(QChartView* view, const ExperimentResults& results, std::size_t index) {
  // An index past the end, which includes 0 for an empty ranking, clears the chart.
  if (index >= results.ranking.size()) {
    freshChart(view, QString());
    return;
  }
  const Summary& summary = results.ranking[index];
  const experiment::Scenario& scenario = results.scenarios[summary.scenario];
  QChart* chart = freshChart(view, QStringLiteral("Machines of %1 (rank %2): busy share of the "
                                                  "makespan")
                                       .arg(QString::fromStdString(scenario.name))
                                       .arg(summary.rank));
  if (summary.runs == 0) return;
  const auto& s = results.settings;
  auto* working = new QBarSet(QStringLiteral("working"));
  auto* repair = new QBarSet(QStringLiteral("under repair"));
  working->setColor(QColor(0x2e, 0x7d, 0x32));
  repair->setColor(QColor(0xc6, 0x28, 0x28));
  QStringList categories;
  for (const experiment::MachineShare& m : summary.machines) {
    const bool used = std::find(scenario.machinesUsed.begin(), scenario.machinesUsed.end(),
                                m.machine) != scenario.machinesUsed.end();
    const auto name = s.machineNames.find(m.machine);
    // The machine number is part of the label in both forms, so two machines with the same name
    // still get separate categories.
    QString label = name == s.machineNames.end() || name->second.empty()
                        ? QStringLiteral("machine %1").arg(m.machine)
                        : QStringLiteral("%1 (%2)").arg(QString::fromStdString(name->second)).arg(m.machine);
    if (!used) label += QStringLiteral(" idle");
    // Shares are fractions and the bars percentages: 0.42 becomes 42. An unused machine or a share
    // that is not finite gets 0, so both sets keep one value per category.
    categories << label;
    *working << (used && std::isfinite(m.working) ? m.working * 100 : 0);
    *repair << (used && std::isfinite(m.repair) ? m.repair * 100 : 0);
  }
  // Horizontal, so that the machines' names have room beside their bars; the first at the top.
  std::reverse(categories.begin(), categories.end());
  // The values must be reversed just as the categories were, since a bar is matched to its label
  // by position alone: labels A, B, C with 10, 20, 30 become C, B, A with 30, 20, 10. They are
  // copied out before the sets are emptied.
  QList<qreal> w, r;
  for (qsizetype i = working->count(); i-- > 0;) {
    w << working->at(i);
    r << repair->at(i);
  }
  working->remove(0, working->count());
  repair->remove(0, repair->count());
  working->append(w);
  repair->append(r);
  auto* series = new QHorizontalStackedBarSeries;
  series->append(working);
  series->append(repair);
  chart->addSeries(series);
  auto* machineAxis = new QBarCategoryAxis;
  machineAxis->append(categories);
  auto* shareAxis = new QValueAxis;
  // A fixed range keeps the bars of different combinations comparable when the selection changes.
  shareAxis->setRange(0, 100);
  shareAxis->setTitleText(QStringLiteral("% of the makespan"));
  chart->addAxis(shareAxis, Qt::AlignBottom);
  chart->addAxis(machineAxis, Qt::AlignLeft);
  series->attachAxis(shareAxis);
  series->attachAxis(machineAxis);
}

}  // namespace

PartMixCharts::PartMixCharts(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ranking_ = chartView(this, "rankingChart");
  machines_ = chartView(this, "machinesChart");
  layout->addWidget(ranking_, 1);
  layout->addWidget(machines_, 1);
}

// Hides QWidget::show() for calls made on this type; making the widget visible is left to its
// parent window.
void PartMixCharts::show(const ExperimentResults& results) {
  drawRanking(ranking_, results);
  drawMachines(machines_, results, 0);
}

void PartMixCharts::showMachines(const ExperimentResults& results, std::size_t rankingIndex) {
  drawMachines(machines_, results, rankingIndex);
}

void PartMixCharts::clear() {
  freshChart(ranking_, QString());
  freshChart(machines_, QString());
}
