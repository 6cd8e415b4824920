#include "simulator/window/gantt_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "simulator/chart_style.h"
#include "simulator/number_text.h"

namespace simulator {

namespace {

constexpr int kLabelWidth = 44;  // machine labels on the left
constexpr int kAxisHeight = 24;  // time axis on top
constexpr int kLegendLine = 18;  // one line of the colour legend at the bottom
constexpr int kMargin = 12;
constexpr double kMaxPixels = 1e9;  // the scroll bar counts pixels in an int
constexpr double kMaxScale = 200;   // pixels per unit of time, zoomed in all the way

const QColor kSummaryColour(96, 110, 130);

QColor colour(int partType) { return QColor(QString::fromLatin1(barColour(partType))); }

void marker(QPainter& painter, double x, int top) {
  QPainterPath path;
  path.moveTo(x - 4, top - 1);
  path.lineTo(x + 4, top - 1);
  path.lineTo(x, top + 6);
  path.closeSubpath();
  painter.fillPath(path, colour(0));
}

}  // namespace

GanttView::GanttView(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setMinimumHeight(220);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
}

void GanttView::setRun(const RunResults& results, int partTypes) {
  // The larger chart kept for a window where there is one, else the result file's.
  const bool detail = !results.detail.bars.empty();
  bars_ = detail ? results.detail.bars : results.gantt;
  barsEnd_ = detail ? results.detail.end : results.ganttEnd;
  barsWholeRun_ = detail ? results.detail.wholeRun : results.ganttWholeRun;
  overview_ = results.overview;
  makespan_ = results.makespan;
  machines_ = static_cast<int>(results.machines.size());
  partTypes_ = partTypes;
  double end = std::max(makespan_, barsEnd_);
  for (const GanttSegment& bar : bars_)
    end = std::max(end, bar.end);  // a repair under way at the end
  span_ = end > 0 ? end : 1;
  showWholeRun();
}

int GanttView::chartWidth() const {
  return std::max(50, viewport()->width() - kLabelWidth - kMargin);
}

double GanttView::span() const { return span_; }

double GanttView::visibleStart() const { return offset_ / scale_; }

void GanttView::showWholeRun() {
  fitted_ = true;
  scale_ = chartWidth() / span();
  offset_ = 0;
  updateScrollBar();
  viewport()->update();
}

void GanttView::zoomBy(double factor) { zoomAt(factor, kLabelWidth + chartWidth() / 2); }

void GanttView::zoomAt(double factor, int x) {
  const double fit = chartWidth() / span();
  const double scale =
      std::clamp(scale_ * factor, fit, std::max(fit, std::min(kMaxScale, kMaxPixels / span())));
  const double time = (offset_ + (x - kLabelWidth)) / scale_;  // stays under x
  scale_ = scale;
  fitted_ = scale_ <= fit;
  offset_ = time * scale_ - (x - kLabelWidth);
  updateScrollBar();
  viewport()->update();
}

void GanttView::updateScrollBar() {
  const double total = span() * scale_;
  const int maximum = static_cast<int>(std::max(0.0, std::ceil(total - chartWidth())));
  const double offset = std::clamp(offset_, 0.0, static_cast<double>(maximum));
  QScrollBar* bar = horizontalScrollBar();
  // The range is set aloud: the scroll area shows or hides the bar when it hears of a new one.
  // A value it clamps on the way lands in offset_ through scrollContentsBy, and is put right.
  bar->setRange(0, maximum);
  bar->setPageStep(chartWidth());
  bar->setSingleStep(std::max(1, chartWidth() / 20));
  {
    const QSignalBlocker quiet(bar);
    bar->setValue(static_cast<int>(offset));
  }
  offset_ = offset;
}

void GanttView::scrollContentsBy(int, int) {
  offset_ = horizontalScrollBar()->value();
  viewport()->update();
}

void GanttView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (fitted_) {
    scale_ = chartWidth() / span();
    offset_ = 0;
  }
  updateScrollBar();
}

void GanttView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (event->modifiers() & Qt::ControlModifier) {
    zoomAt(std::pow(1.25, steps), static_cast<int>(event->position().x()));
  } else {
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - static_cast<int>(steps * bar->singleStep() * 3));
  }
  event->accept();
}

void GanttView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect area = viewport()->rect();
  const int rowsTop = kAxisHeight;
  const int rowsHeight = std::max(20, area.height() - kAxisHeight - legendHeight() - 2);
  if (machines_ == 0) {
    painter.drawText(area, Qt::AlignCenter, tr("The Gantt chart appears when the run has ended."));
    return;
  }
  const int rowHeight = std::clamp(rowsHeight / machines_, 8, 60);
  const double from = offset_ / scale_;
  const double to = (offset_ + chartWidth()) / scale_;
  auto xOf = [&](double time) { return kLabelWidth + time * scale_ - offset_; };

  // The time axis and its grid, named in the labels' column where it always stays in view.
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QRect(0, 2, kLabelWidth - 6, kAxisHeight - 6), Qt::AlignRight | Qt::AlignVCenter,
                   tr("Time"));
  const double step = tickStep(to - from, std::max(2.0, chartWidth() / 110.0));
  painter.setPen(palette().color(QPalette::Mid));
  for (double t = std::ceil(from / step) * step; t <= to; t += step) {
    const double x = xOf(t);
    painter.setPen(QColor(225, 225, 225));
    painter.drawLine(QPointF(x, rowsTop), QPointF(x, rowsTop + machines_ * rowHeight));
    // A number that would reach into the labels' column is left out, not drawn over "Time".
    const QString label = QString::fromStdString(readableText(t));
    if (x - fontMetrics().horizontalAdvance(label) / 2.0 < kLabelWidth - 4) continue;
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRectF(x - 50, 2, 100, kAxisHeight - 6), Qt::AlignCenter, label);
  }

  painter.save();
  painter.setClipRect(QRect(kLabelWidth, 0, chartWidth(), area.height()));
  for (int m = 1; m <= machines_; ++m) {
    const int top = rowsTop + (m - 1) * rowHeight;
    if (m % 2 == 0)
      painter.fillRect(QRectF(kLabelWidth, top, chartWidth(), rowHeight), QColor(246, 247, 249));
  }
  paintBars(painter, from, to, rowsTop, rowHeight);
  if (!barsWholeRun_) paintSummary(painter, std::max(from, barsEnd_), to, rowsTop, rowHeight);
  if (!barsWholeRun_ && barsEnd_ >= from && barsEnd_ <= to) {
    painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
    painter.drawLine(QPointF(xOf(barsEnd_), rowsTop),
                     QPointF(xOf(barsEnd_), rowsTop + machines_ * rowHeight));
  }
  painter.restore();

  painter.setPen(palette().color(QPalette::Text));
  for (int m = 1; m <= machines_; ++m) {
    const int top = rowsTop + (m - 1) * rowHeight;
    painter.drawText(QRect(0, top, kLabelWidth - 6, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     tr("M%1").arg(m));
  }

  paintLegend(painter, rowsTop + machines_ * rowHeight + 8);
}

std::vector<GanttView::LegendEntry> GanttView::legendEntries() const {
  std::vector<LegendEntry> entries;
  for (int k = 1; k <= partTypes_ && k <= static_cast<int>(std::size(kPartTypeColours)); ++k)
    entries.push_back({LegendEntry::Swatch, colour(k), tr("Part type %1").arg(k)});
  entries.push_back({LegendEntry::Swatch, colour(0), tr("Repair")});
  entries.push_back({LegendEntry::Marker, colour(0), tr("Breakdown")});
  if (!barsWholeRun_) {
    entries.push_back(
        {LegendEntry::Swatch, kSummaryColour,
         tr("From time %1 on: share of the time worked, in stretches of %2 (red tick: breakdowns)")
             .arg(QString::fromStdString(readableText(barsEnd_)),
                  QString::fromStdString(readableText(overview_.width())))});
  }
  return entries;
}

// Entries go left to right and wrap to a new line where the next one would pass the right edge;
// one too long for a line of its own is cut short with an ellipsis. Returns the lines used.
int GanttView::layoutLegend(QPainter* painter, int top) const {
  const QFontMetrics metrics = fontMetrics();
  const int left = kLabelWidth;
  const int right = kLabelWidth + chartWidth();
  int x = left, y = top, lines = 1;
  for (const LegendEntry& entry : legendEntries()) {
    QString text = entry.text;
    int width = metrics.horizontalAdvance(text);
    if (x > left && x + 16 + width > right) {
      x = left;
      y += kLegendLine;
      ++lines;
    }
    if (x + 16 + width > right) {
      text = metrics.elidedText(text, Qt::ElideRight, std::max(0, right - x - 16));
      width = metrics.horizontalAdvance(text);
    }
    if (painter) {
      if (entry.kind == LegendEntry::Swatch)
        painter->fillRect(QRect(x, y, 12, 12), entry.fill);
      else
        marker(*painter, x + 6, y + 3);
      painter->drawText(QRect(x + 16, y - 2, width + 2, 16), Qt::AlignLeft | Qt::AlignVCenter,
                        text);
    }
    x += 16 + width + 14;
  }
  return lines;
}

void GanttView::paintLegend(QPainter& painter, int top) const {
  painter.setPen(palette().color(QPalette::Text));
  layoutLegend(&painter, top);
}

int GanttView::legendHeight() const { return 8 + layoutLegend(nullptr, 0) * kLegendLine; }

void GanttView::paintBars(QPainter& painter, double from, double to, int rowsTop, int rowHeight) {
  const int barHeight = std::max(4, rowHeight - 8);
  auto xOf = [&](double time) { return kLabelWidth + time * scale_ - offset_; };
  // Zoomed out, many bars fall on one column of pixels, and drawn one over the other the last
  // one (often a repair) would hide the rest. A bar narrower than a pixel instead adds its time
  // to the columns it covers, and each such column shows the share of its time worked per part
  // type and under repair, stacked as the summary stacks working and repair.
  const int columns = chartWidth();
  const int kinds = partTypes_ + 1;  // 0 is repair
  std::vector<double> time(static_cast<std::size_t>(machines_) * columns * kinds, 0.0);
  std::vector<char> brokeDown(static_cast<std::size_t>(machines_) * columns, 0);
  bool anyNarrow = false;
  for (const GanttSegment& bar : bars_) {
    if (bar.end < from || bar.start > to) continue;
    if (bar.machine < 1 || bar.machine > machines_) continue;
    const int top = rowsTop + (bar.machine - 1) * rowHeight + (rowHeight - barHeight) / 2;
    const double left = xOf(bar.start);
    const double exactWidth = (bar.end - bar.start) * scale_;
    if (exactWidth < 1 && bar.partType >= 0 && bar.partType <= partTypes_) {
      anyNarrow = true;
      const double p0 = bar.start * scale_ - offset_;
      const double p1 = bar.end * scale_ - offset_;
      const std::size_t row = static_cast<std::size_t>(bar.machine - 1) * columns;
      for (int px = std::max(0, static_cast<int>(std::floor(p0)));
           px < columns && px <= static_cast<int>(std::floor(p1)); ++px) {
        const double covered = std::min(p1, px + 1.0) - std::max(p0, static_cast<double>(px));
        if (covered > 0) time[(row + px) * kinds + bar.partType] += covered;  // in pixels of time
      }
      if (bar.partType == 0 && p0 >= 0 && p0 < columns)
        brokeDown[row + static_cast<std::size_t>(p0)] = 1;
      continue;
    }
    const double width = std::max(1.0, exactWidth);
    painter.fillRect(QRectF(left, top, width, barHeight), colour(bar.partType));
    // A thin gap between neighbouring steps, where there is room for it.
    if (width > 4 && bar.partType != 0) {
      painter.fillRect(QRectF(left + width - 1, top, 1, barHeight),
                       palette().color(QPalette::Base));
    }
    if (bar.partType == 0) marker(painter, left, top);
  }
  if (!anyNarrow) return;
  for (int m = 1; m <= machines_; ++m) {
    const int bottom = rowsTop + (m - 1) * rowHeight + (rowHeight - barHeight) / 2 + barHeight;
    const std::size_t row = static_cast<std::size_t>(m - 1) * columns;
    for (int px = 0; px < columns; ++px) {
      const double* share = &time[(row + px) * kinds];
      double y = bottom;
      // Part types from the bottom, the repair on top, each at most what is left of the bar.
      for (int k = 1; k <= kinds; ++k) {
        const int kind = k % kinds;
        const double height = std::min(share[kind], 1.0) * barHeight;
        const double drawn = std::min(height, y - (bottom - barHeight));
        if (drawn <= 0) continue;
        painter.fillRect(QRectF(kLabelWidth + px, y - drawn, 1, drawn), colour(kind));
        y -= drawn;
      }
      // Breakdowns this dense are marked as the summary marks them: a tick over the column.
      if (brokeDown[row + px])
        painter.fillRect(QRectF(kLabelWidth + px, bottom - barHeight - 4, 1, 3), colour(0));
    }
  }
}

void GanttView::paintSummary(QPainter& painter, double from, double to, int rowsTop,
                             int rowHeight) {
  if (overview_.empty() || !(to > from)) return;
  const int barHeight = std::max(4, rowHeight - 8);
  const double width = overview_.width();
  const std::size_t count = overview_.count();
  // One column of pixels at a time: the stretches under it are summed, so a view of the whole
  // run costs its width in pixels, however many stretches it covers.
  const int first = static_cast<int>(std::floor(from * scale_ - offset_));
  const int last = static_cast<int>(std::ceil(to * scale_ - offset_));
  for (int m = 1; m <= std::min(machines_, overview_.machines()); ++m) {
    const int bottom = rowsTop + (m - 1) * rowHeight + (rowHeight - barHeight) / 2 + barHeight;
    for (int px = first; px < last; ++px) {
      const double t0 = std::max(from, (offset_ + px) / scale_);
      const double t1 = std::min(to, (offset_ + px + 1) / scale_);
      if (!(t1 > t0)) continue;
      const std::size_t i0 = static_cast<std::size_t>(t0 / width);
      const std::size_t i1 = std::min(count - 1, static_cast<std::size_t>(t1 / width));
      if (i0 >= count) break;
      double working = 0, repair = 0, covered = 0;
      std::int64_t breakdowns = 0;
      for (std::size_t i = i0; i <= i1; ++i) {
        const Stretch s = overview_.at(m, i);
        // The part of the stretch under this column, for a stretch wider than a pixel.
        const double share = (std::min(t1, static_cast<double>(i + 1) * width) -
                              std::max(t0, static_cast<double>(i) * width)) /
                             width;
        working += s.working * share;
        repair += s.repair * share;
        const double stretchStart = static_cast<double>(i) * width;
        if (stretchStart >= t0 && stretchStart < t1)
          breakdowns += s.breakdowns;  // marked where it begins
        covered += share * width;
      }
      if (covered <= 0) continue;
      const double x = kLabelWidth + px;
      const double workingHeight = std::min(1.0, working / covered) * barHeight;
      const double repairHeight = std::min(1.0, repair / covered) * barHeight;
      painter.fillRect(QRectF(x, bottom - workingHeight, 1, workingHeight), kSummaryColour);
      painter.fillRect(QRectF(x, bottom - workingHeight - repairHeight, 1, repairHeight),
                       colour(0));
      // Breakdowns are too many to mark one by one here: a tick over the column that has some.
      if (breakdowns > 0) painter.fillRect(QRectF(x, bottom - barHeight - 4, 1, 3), colour(0));
    }
  }
}

}  // namespace simulator
