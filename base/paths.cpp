#include "base/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace paths {

namespace {

QString& overriddenRoot() {
  static QString root;
  return root;
}

}  // namespace

QString driveRoot() {
  if (!overriddenRoot().isEmpty()) return overriddenRoot();
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Ostrevan/drive_c");
}

void setDriveRoot(const QString& folder) { overriddenRoot() = folder; }

QString localPath(const QString& fixedPath) {
#ifdef Q_OS_WIN
  if (overriddenRoot().isEmpty()) return fixedPath;
#endif
  return localPathIn(driveRoot(), fixedPath);
}

QString localPathIn(const QString& root, const QString& fixedPath) {
  QString rest = fixedPath;
  rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Drop a drive letter ("C:", "c:"): everything lives under drive C's folder.
  if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter())
    rest = rest.mid(2);
  // Keep the path inside the root: no "..", no empty parts.
  QStringList parts;
  for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".") || part == QLatin1String("..")) continue;
    parts << part;
  }
  QString local = root;
  if (!parts.isEmpty()) local += QLatin1Char('/') + parts.join(QLatin1Char('/'));
  if (rest.endsWith(QLatin1Char('/')) && !parts.isEmpty()) local += QLatin1Char('/');
  return local;
}

QString plantStateFile(int partType) {
  return QLatin1String(kPlantStatePrefix) + QString::number(partType) +
         QLatin1String(kInputFileSuffix);
}

QString processPlanFile(int partType) {
  return QLatin1String(kProcessPlanPrefix) + QString::number(partType) +
         QLatin1String(kInputFileSuffix);
}

}  // namespace paths
