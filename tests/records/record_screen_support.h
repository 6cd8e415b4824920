// Helpers for the record screens' tests: finding controls by name, typing and clicking as a
// user does, the navigation bar, and the messages shown.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "forms/messages.h"
#include "forms/navigation_bar.h"

// Collects the messages shown while it lives, instead of modal boxes.
class MessageLog {
 public:
  MessageLog() {
    messages::setSink([this](const QString& text) { texts.append(text); });
  }
  ~MessageLog() { messages::setSink({}); }
  QStringList texts;
};

template <typename T>
T* control(QWidget* screen, const char* name) {
  T* found = screen->findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no control %s", name);
  return found;
}

inline QLineEdit* box(QWidget* screen, const char* name) {
  return control<QLineEdit>(screen, name);
}
inline QPushButton* button(QWidget* screen, const char* name) {
  return control<QPushButton>(screen, name);
}

// Clicks a button with the mouse, as a user can: only a shown, enabled button of some size
// reacts.
inline void click(QWidget* screen, const char* name) {
  QPushButton* b = button(screen, name);
  QTest::mouseClick(b, Qt::LeftButton);
}

// Types `text` at the end of a box's text, key by key.
inline void type(QWidget* screen, const char* name, const QString& text) {
  QLineEdit* b = box(screen, name);
  b->setFocus();
  b->end(false);
  QTest::keyClicks(b, text);
}

// Empties a box the way a user does: select all, delete.
inline void erase(QWidget* screen, const char* name) {
  QLineEdit* b = box(screen, name);
  b->setFocus();
  b->selectAll();
  QTest::keyClick(b, Qt::Key_Delete);
}

// Presses a button of Data1's navigation bar: "first", "previous", "next" or "last".
inline void bar(QWidget* screen, const char* which, const char* source = "Data1") {
  NavigationBar* navigation =
      screen->findChild<NavigationBar*>(QString::fromLatin1(source) + QStringLiteral("Bar"));
  if (!navigation) qFatal("no navigation bar for %s", source);
  QToolButton* b = navigation->findChild<QToolButton*>(QString::fromLatin1(which));
  QTest::mouseClick(b, Qt::LeftButton);
}

inline NavigationBar* navigationBar(QWidget* screen) {
  return screen->findChild<NavigationBar*>(QStringLiteral("Data1Bar"));
}

// Shows the screen as the main screen does and waits until it has the focus.
inline bool showActive(QWidget* screen) {
  screen->setAttribute(Qt::WA_DeleteOnClose, false);
  screen->show();
  screen->activateWindow();
  return QTest::qWaitForWindowActive(screen);
}
