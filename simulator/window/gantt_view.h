// The Gantt chart of the machines in the window: one row per machine, time to the right,
// scrollable and zoomable over the whole run.
//
// Where the run kept its bars (its beginning, or all of a short run) each step is a bar in its
// part type's colour, a repair a red bar with a marker at the breakdown; zoomed out so far that
// bars are narrower than a pixel, each column of pixels shows instead the share of its time
// worked per part type and under repair, with a tick for breakdowns. Beyond that the chart
// draws the run's summary (gantt_overview.h): for each stretch of time the share a machine
// worked, as the height of a grey bar, its repairs in red on top and a marker where it broke
// down. Zooming keeps the time under the mouse (or the middle) in place; the machine labels
// and the time axis stay in view.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <vector>

#include "simulator/run_results.h"

namespace simulator {

class GanttView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit GanttView(QWidget* parent = nullptr);

  void setRun(const RunResults& results, int partTypes);
  void zoomBy(double factor);  // about the middle of the view
  void showWholeRun();
  double pixelsPerUnit() const { return scale_; }
  double visibleStart() const;  // the time at the left edge of the bars' area

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int chartWidth() const;  // pixels of the bars' area
  double span() const;     // the time the chart covers
  void zoomAt(double factor, int x);
  void updateScrollBar();
  void paintBars(class QPainter& painter, double from, double to, int rowTop, int rowHeight);
  void paintSummary(class QPainter& painter, double from, double to, int rowTop, int rowHeight);

  struct LegendEntry {
    enum Kind { Swatch, Marker } kind;
    QColor fill;
    QString text;
  };
  std::vector<LegendEntry> legendEntries() const;
  int layoutLegend(class QPainter* painter, int top) const;  // lines used; paints if painter
  void paintLegend(class QPainter& painter, int top) const;
  int legendHeight() const;

  std::vector<GanttSegment> bars_;
  GanttOverview overview_;
  double barsEnd_ = 0;  // bars cover [0, barsEnd_]
  bool barsWholeRun_ = true;
  double makespan_ = 0;
  double span_ = 1;  // the time the chart covers: the makespan, or the end of a repair beyond it
  int machines_ = 0;
  int partTypes_ = 0;
  double scale_ = 1;    // pixels per unit of time
  double offset_ = 0;   // pixels scrolled from time 0
  bool fitted_ = true;  // follows the width of the view until the user zooms
};

}  // namespace simulator
