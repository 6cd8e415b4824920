/*
 * Maps the fixed database path to a local file, checks that file, and opens it through the engine
 * for reading and writing. open() tests existence and write permission before the engine is
 * called, so those two cases get plain wording; what the engine then refuses is turned into a
 * clause chosen by its status code. A successful call hands the caller a handle of its own.
 */
#include "values/plant_database.h"

#include <QFile>
#include <QFileInfo>

#include "base/paths.h"

namespace plantdb {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Why opening the database at `local` failed, as a clause for "... could not be opened: ".
QString openFailureReason(const QString& local, const jet::Status& status) {
  switch (status.code()) {
    case jet::ErrorCode::kNotADatabase:
      return QStringLiteral("it is not an Access 2000 database (%1)").arg(qs(status.message()));
    case jet::ErrorCode::kUnsupportedFormat:
      return QStringLiteral("it is not in the Access 2000 format (%1)").arg(qs(status.message()));
    case jet::ErrorCode::kEncrypted:
      return QStringLiteral("it is protected by a password or encrypted");
    case jet::ErrorCode::kLocked:
      return QStringLiteral("another program holds it locked (%1)").arg(qs(status.message()));
    case jet::ErrorCode::kReadOnly:
      return QStringLiteral("it cannot be written (%1)").arg(qs(status.message()));
    default:
      break;
  }
  // The file can vanish between the check in open() and the engine's attempt, so existence is
  // tested again before falling back to the engine's message.
  if (!QFileInfo::exists(local)) return QStringLiteral("the file does not exist");
  return qs(status.message());
}

}  // namespace

QString shownPath() {
  const QString fixed = QString::fromLatin1(paths::kDatabase);
  const QString local = paths::localPath(fixed);
  return local == fixed ? fixed : QStringLiteral("%1 (%2)").arg(fixed, local);
}

Outcome<std::unique_ptr<jet::Database>> open() {
  const QString local = paths::localPath(QString::fromLatin1(paths::kDatabase));
  const QString cannot = QStringLiteral("The database %1 could not be opened: ").arg(shownPath());
  if (!QFileInfo::exists(local)) return fail(cannot + QStringLiteral("the file does not exist."));
  // A file nobody may write is read-only also for an administrator, who could write it anyway.
  const QFileInfo info(local);
  const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (!info.isWritable() || !(info.permissions() & anyWrite)) {
    return fail(cannot + QStringLiteral("the file is read-only."));
  }
  // encodeName gives the 8-bit form Qt uses for file names, which need not be the UTF-8 that
  // toStdString alone would give.
  auto db = jet::Database::Open(QFile::encodeName(local).toStdString(), jet::OpenMode::kReadWrite);
  // The reason comes back as a clause without a full stop, so the sentence is closed here.
  if (!db) return fail(cannot + openFailureReason(local, db.status()) + QLatin1Char('.'));
  return std::move(db).value();
}

QString refusalReason(const jet::Status& status) {
  if (status.code() == jet::ErrorCode::kConstraint)
    return QStringLiteral("another record already has this value (%1)").arg(qs(status.message()));
  return qs(status.message());
}

}  // namespace plantdb
