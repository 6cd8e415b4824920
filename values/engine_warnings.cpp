/*
 * Drains the warnings a database handle has gathered and passes them to one process-wide sink, or
 * to the Qt log while none is set.
 */
#include "values/engine_warnings.h"

#include <QtGlobal>

#include "jet/database.h"

namespace enginewarnings {

namespace {

// Being a function-local static, the sink is built on first use, so setSink does not depend on
// static initialisation order.
std::function<void(const QStringList&)>& sink() {
  static std::function<void(const QStringList&)> instance;
  return instance;
}

}  // namespace

void collect(jet::Database& db) {
  QStringList warnings;
  for (const std::string& w : db.TakeWarnings()) warnings << QString::fromStdString(w);
  if (!warnings.isEmpty()) report(warnings);
}

void report(const QStringList& warnings) {
  if (sink()) {
    sink()(warnings);
    return;
  }
  for (const QString& w : warnings) qWarning("the change was kept: %s", qPrintable(w));
}

void setSink(std::function<void(const QStringList&)> sink_) { sink() = std::move(sink_); }

}  // namespace enginewarnings
