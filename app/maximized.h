// Shows a screen maximised. Where no window manager honours the maximised state (a bare X
// server, for instance), the screen is first given the whole available area of its display, so
// that it looks the same there.
#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

inline void showScreenMaximized(QWidget* screen) {
  if (const QScreen* display = QGuiApplication::primaryScreen())
    screen->setGeometry(display->availableGeometry());
  screen->showMaximized();
}
