// Whether the engine can already open, write and delete in a test database. While it cannot,
// the tests over database files say so and skip rather than fail.
#pragma once

#include "jet/database.h"
#include "support/plant_database.h"

inline bool engineWritesFiles(const PlantDatabase& db) {
  auto opened = jet::Database::Open(db.databasePath(), jet::OpenMode::kReadWrite);
  if (!opened.ok()) return opened.status().code() != jet::ErrorCode::kUnsupported;
  // A trial row in a table that nothing of the program reads, removed again at once.
  auto row = (*opened)->Insert("PART_CELL_XREF", {{"PART_ID", jet::Value::Int(-1)},
                                                  {"CELL_ID", jet::Value::Int(-1)}});
  if (!row.ok()) return row.status().code() != jet::ErrorCode::kUnsupported;
  return (*opened)->Delete("PART_CELL_XREF", *row).code() != jet::ErrorCode::kUnsupported;
}
