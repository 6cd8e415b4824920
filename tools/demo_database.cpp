// Creating the demo plant database; see demo_database.h.
#include "tools/demo_database.h"

#include <map>
#include <random>

#include "jet/database.h"
#include "platform/file_system.h"
#include "schema/ostrevan_schema.h"
#include "schema/schema_names.h"
#include "tools/demo_plant.h"

namespace demo {

namespace {

std::string TemporaryBeside(const std::string& path) {
  std::random_device random;
  return path + ".building-" + std::to_string(jet::platform::ProcessId()) + "-" +
         std::to_string(random());
}

void RemoveBuilding(const std::string& temp) {
  jet::platform::Remove(temp);
  // Whatever the engine keeps beside a database file while writing it goes with it.
  jet::platform::Remove(temp + "-journal");
}

}  // namespace

jet::Result<std::string> CreateDemoDatabase(const std::string& path, bool replace) {
  const std::string temp = TemporaryBeside(path);
  std::map<std::string, int> counts;
  {
    auto db = jet::Database::Create(temp, schema::PlantTables());
    if (!db.ok()) return db.status();
    for (const DemoRow& row : DemoPlantRows()) {
      auto inserted = (*db)->Insert(row.table, row.values);
      if (!inserted.ok()) {
        db->reset();
        RemoveBuilding(temp);
        return jet::Status(inserted.status().code(),
                           "filling " + row.table + ": " + inserted.status().message());
      }
      ++counts[row.table];
    }
  }
  // Replace() puts the file in place atomically; without `replace` it goes in place only if
  // the name is free.
  const jet::platform::Error error =
      replace ? jet::platform::Replace(temp, path) : jet::platform::PlaceNew(temp, path);
  RemoveBuilding(temp);
  if (jet::platform::IsExisting(error))
    return jet::Status(jet::ErrorCode::kIo,
                       path + ": a file of that name exists already; it is left as it is");
  if (error != 0) {
    return jet::Status(
        jet::ErrorCode::kIo,
        path + ": the new database could not be put in place: " + jet::platform::ErrorText(error));
  }
  return std::to_string(counts[schema::kMachine]) + " machines, " +
         std::to_string(counts[schema::kCell]) + " cells with " +
         std::to_string(counts[schema::kMachineCellXref]) + " machine assignments, " +
         std::to_string(counts[schema::kPart]) + " parts with " +
         std::to_string(counts[schema::kProcessPlan]) + " process plans of " +
         std::to_string(counts[schema::kProcessPlanStep]) + " steps, and a last run of " +
         std::to_string(counts[schema::kFinal]) + " steps";
}

}  // namespace demo
