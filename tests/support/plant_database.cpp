#include "support/plant_database.h"

#include <QDir>
#include <QFile>

#include "base/paths.h"
#include "jet/database.h"
#include "schema/ostrevan_schema.h"
#include "values/whole_number.h"

namespace {

std::string localName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

PlantDatabase::PlantDatabase() {
  if (!dir_.isValid()) {
    error_ = "cannot create a temporary folder";
    return;
  }
  paths::setDriveRoot(dir_.path());
  const std::string path = databasePath();
  auto created = jet::Database::Create(path, schema::PlantTables());
  if (!created) error_ = created.status().message();
}

PlantDatabase::~PlantDatabase() {
  if (paths::driveRoot() == dir_.path()) paths::setDriveRoot(QString());
}

QString PlantDatabase::driveRoot() const { return dir_.path(); }

std::string PlantDatabase::databasePath() const {
  return localName(paths::localPath(QString::fromLatin1(paths::kDatabase)));
}

void PlantDatabase::insert(const std::string& table, const jet::NamedValues& values) {
  if (!ok()) return;
  auto db = jet::Database::Open(databasePath(), jet::OpenMode::kReadWrite);
  if (!db) {
    error_ = db.status().message();
    return;
  }
  auto row = (*db)->Insert(table, values);
  if (!row) error_ = "insert into " + table + ": " + row.status().message();
}

std::vector<std::vector<jet::Value>> PlantDatabase::rows(const std::string& table) const {
  std::vector<std::vector<jet::Value>> out;
  auto db = jet::Database::Open(databasePath(), jet::OpenMode::kReadOnly);
  if (!db) return out;
  auto cursor = (*db)->OpenCursor(table);
  if (!cursor) return out;
  jet::Cursor& c = **cursor;
  for (; !c.at_end(); c.MoveNext()) {
    std::vector<jet::Value> row;
    for (size_t i = 0; i < c.table().columns.size(); ++i) {
      auto v = c.Get(static_cast<int>(i));
      row.push_back(v ? *v : jet::Value());
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<QString> PlantDatabase::columnText(const std::string& table,
                                               const std::string& column) const {
  std::vector<QString> out;
  auto db = jet::Database::Open(databasePath(), jet::OpenMode::kReadOnly);
  if (!db) return out;
  auto cursor = (*db)->OpenCursor(table);
  if (!cursor) return out;
  jet::Cursor& c = **cursor;
  const int index = c.table().ColumnIndex(column);
  if (index < 0) return out;
  const jet::ColumnType type = c.table().columns[static_cast<size_t>(index)].type;
  for (; !c.at_end(); c.MoveNext()) {
    auto v = c.Get(index);
    out.push_back(valuetext::of(v ? *v : jet::Value(), type));
  }
  return out;
}
