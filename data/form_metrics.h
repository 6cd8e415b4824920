// Fonts and places of form controls, given as the forms were designed: places and sizes in
// pixels at 96 dots per inch, font sizes in points. Fonts are set in pixels so that a form looks
// the same whatever dots per inch the display reports.
#pragma once

#include <QFont>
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

}  // namespace form
