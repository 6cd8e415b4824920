// Fonts and places of form controls, given as the forms were designed: places and sizes in
// pixels at 96 dots per inch, font sizes in points. Fonts are set in pixels so that a form looks
// the same whatever dots per inch the display reports.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QWidget>
#include <cmath>

namespace form {

// A font of `points` points at 96 dots per inch.
inline QFont font(const char* family, double points, bool bold = false, bool italic = false) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// Places `widget` at left, top with the given size, in its parent's coordinates.
inline void place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(QRect(left, top, width, height));
}

// Places a label like `place`, with its caption at the top left as forms show label captions.
// A caption wider than the designed width would be cut; the label then grows to the right
// just enough to show it whole.
inline void placeLabel(QLabel* label, int left, int top, int width, int height) {
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2;
  if (!label->wordWrap() && needed > width) width = needed;
  place(label, left, top, width, height);
}

}  // namespace form
