/*
 * Hands each message to the installed sink, or without one blocks in a modal box.
 */
#include "forms/messages.h"

#include <QMessageBox>
#include <QWidget>

namespace messages {

namespace {

// Built on first use, so a caller running during static initialisation finds it ready.
std::function<void(const QString&)>& sink() {
  static std::function<void(const QString&)> s;
  return s;
}

}  // namespace

void show(QWidget* parent, const QString& text) {
  if (sink()) {
    sink()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Ostrevan-Sim"), text, QMessageBox::Ok,
                  parent ? parent->window() : nullptr);
  box.exec();
}

void setSink(std::function<void(const QString&)> s) { sink() = std::move(s); }

}  // namespace messages
