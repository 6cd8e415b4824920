/*
 * Reads the labels for cells, machines and parts from a plant database and joins them to their
 * numbers for display. readPlantNames passes through three tables in turn with eachRecord, which
 * hands each row to a callback that picks what to keep, and the first table that fails ends the
 * reading. The label functions work on the resulting maps alone and fall back to the bare number.
 */
#include "experiment/plant_names.h"

#include <QString>
#include <functional>

#include "jet/database.h"
#include "schema/schema_names.h"
#include "values/id_text_match.h"
#include "values/whole_number.h"

namespace experiment {

namespace {

// Calls `row(id text, name text)` for every record of `table`; columns it lacks read as empty.
Outcome<> eachRecord(jet::Database& database, const char* table, const char* idField,
                     const char* nameField,
                     const std::function<void(const jet::Value&, const QString&)>& row) {
  auto cursor = database.OpenCursor(table);
  if (!cursor.ok()) return failure(std::string(table) + " could not be read: " +
                                   cursor.status().message());
  jet::Cursor& c = *cursor.value();
  const int id = c.table().ColumnIndex(idField);
  const int name = c.table().ColumnIndex(nameField);
  // Without an id column no row can be matched, so the table counts as read with nothing found,
  // not as a failure.
  if (id < 0) return {};
  for (jet::Status s = c.MoveFirst();; s = c.MoveNext()) {
    if (!s.ok()) return failure(std::string(table) + " could not be read: " + s.message());
    if (c.at_end()) return {};
    auto idValue = c.Get(id);
    // One unreadable id costs only its own record, while a failed move above ends the whole read.
    if (!idValue.ok()) continue;
    QString text;
    if (name >= 0) {
      auto nameValue = c.Get(name);
      if (nameValue.ok()) text = valuetext::of(*nameValue);
    }
    row(*idValue, text);
  }
}

// The id must convert as a whole: "12" is kept, "12a" is passed over. The first record of a
// repeated id wins, even if its name is empty.
void keepWhole(std::map<int, std::string>& names, const jet::Value& id, const QString& name) {
  bool whole = false;
  const int number = valuetext::of(id).toInt(&whole);
  if (whole && !names.count(number)) names[number] = name.toStdString();
}

}  // namespace

Outcome<PlantNames> readPlantNames(jet::Database& database, const std::string& cell) {
  PlantNames names;
  const IdTextMatch match(QString::fromStdString(cell));
  auto read = eachRecord(database, schema::kCell, schema::kCellId, schema::kCellDescription,
                         [&](const jet::Value& id, const QString& description) {
                           // A matching record with an empty description leaves the field open for
                           // a later match.
                           if (names.cellDescription.empty() && match.matches(id))
                             names.cellDescription = description.toStdString();
                         });
  if (read)
    read = eachRecord(database, schema::kMachine, schema::kMachineId, schema::kMachineName,
                      [&](const jet::Value& id, const QString& name) {
                        keepWhole(names.machineNames, id, name);
                      });
  if (read)
    read = eachRecord(database, schema::kPart, schema::kPartId, schema::kPartDescription,
                      [&](const jet::Value& id, const QString& description) {
                        keepWhole(names.partDescriptions, id, description);
                      });
  if (!read) return read.failure();
  return names;
}

std::string machineLabel(const std::map<int, std::string>& names, int machine) {
  const auto it = names.find(machine);
  const std::string number = "machine " + std::to_string(machine);
  if (it == names.end() || it->second.empty()) return number;
  return it->second + " (" + number + ")";
}

std::string partLabel(const std::map<int, std::string>& descriptions, int part) {
  const auto it = descriptions.find(part);
  if (it == descriptions.end() || it->second.empty()) return std::to_string(part);
  return std::to_string(part) + " " + it->second;
}

}  // namespace experiment
