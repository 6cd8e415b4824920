// Test databases with exact contents.
//
// A PlantDatabase points the program's drive C at a fresh temporary folder and creates the
// plant database "C:\Ostrevan.mdb" there, with the plant schema and the rows a test gives, in
// the order given. The folder and everything in it are removed when the object goes away.
//
//   PlantDatabase db;
//   db.insert("MACHINE", {{"MACHINE_ID", jet::Value::Int(1)}, {"MACHINE_NAME",
//   jet::Value::Text("Lathe")}}); ASSERT_TRUE(db.ok()) << db.error();
//   ... open screens; they find the database at paths::localPath(paths::kDatabase) ...
//   auto rows = db.rows("FINAL");  // read back with the engine, in table order
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "jet/value.h"

class PlantDatabase {
 public:
  PlantDatabase();  // creates the empty plant database; check ok()
  ~PlantDatabase();

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The temporary drive C folder, and the database file's local path.
  QString driveRoot() const;
  std::string databasePath() const;

  // Appends a row; records a failure in error().
  void insert(const std::string& table, const jet::NamedValues& values);

  // Every row of `table` in table order, each as its values in column order.
  std::vector<std::vector<jet::Value>> rows(const std::string& table) const;
  // The values of one column of `table`, in table order, as the screens' text forms.
  std::vector<QString> columnText(const std::string& table, const std::string& column) const;

 private:
  QTemporaryDir dir_;
  std::string error_;
};
