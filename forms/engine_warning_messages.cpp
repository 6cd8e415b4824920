#include "forms/engine_warning_messages.h"

#include <QTimer>

#include "forms/messages.h"
#include "values/engine_warnings.h"

namespace enginewarnings {

QString keptMessage(const QStringList& warnings) {
  QStringList distinct;
  for (const QString& w : warnings) {
    if (!distinct.contains(w)) distinct << w;
  }
  return QStringLiteral(
             "The change was kept: it is saved, and the database file is being completed from "
             "its journal. The database engine reported: %1")
      .arg(distinct.join(QStringLiteral(" ")));
}

void showInMessages() {
  static QStringList pending;
  setSink([](const QStringList& warnings) {
    const bool first = pending.isEmpty();
    pending << warnings;
    if (!first) return;
    // After the save's own work, so that a save that reports several times says so once.
    QTimer::singleShot(0, [] {
      const QStringList all = pending;
      pending.clear();
      messages::show(nullptr, keptMessage(all));
    });
  });
}

}  // namespace enginewarnings
