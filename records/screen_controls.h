// Small helpers that build a record screen's controls: each named after itself, so that tests
// and the focus order find it, and placed in pixels at 96 dots per inch.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "forms/form_metrics.h"

namespace screencontrols {

inline const char kTimes[] = "Times New Roman";

// A label with its caption at the top left, as forms show captions.
inline QLabel* label(QWidget* screen, const char* name, const QString& caption, const QFont& font,
                     int left, int top, int width, int height) {
  auto* l = new QLabel(caption, screen);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(font);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  form::place(l, left, top, width, height);
  return l;
}

inline QLineEdit* textBox(QWidget* screen, const char* name, int left, int top, int width,
                          int height) {
  auto* box = new QLineEdit(screen);
  box->setObjectName(QString::fromLatin1(name));
  form::place(box, left, top, width, height);
  return box;
}

// The title label of a record screen: "Times New Roman" 20.25 bold italic.
inline QFont titleFont() { return form::font(kTimes, 20.25, true, true); }
// The field labels: "Times New Roman" 14.25.
inline QFont fieldFont() { return form::font(kTimes, 14.25); }

}  // namespace screencontrols
