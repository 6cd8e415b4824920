// Creating the demo plant database; see demo_database.h.
#include "tools/demo_database.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "data/ostrevan_schema.h"
#include "data/schema_names.h"
#include "jet/database.h"
#include "tools/demo_plant.h"

namespace demo {

namespace {

std::string TemporaryBeside(const std::string& path) {
  std::random_device random;
  return path + ".building-" + std::to_string(::getpid()) + "-" + std::to_string(random());
}

void RemoveBuilding(const std::string& temp) {
  ::unlink(temp.c_str());
  // Whatever the engine keeps beside a database file while writing it goes with it.
  ::unlink((temp + "-journal").c_str());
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
  // rename() replaces atomically; without `replace` the file goes in place only if the name is
  // free (RENAME_NOREPLACE, or a hard link where the file system lacks it).
  int placed = 0;
  if (replace) {
    placed = std::rename(temp.c_str(), path.c_str());
  } else {
    placed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (placed != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP))
      placed = ::link(temp.c_str(), path.c_str());
  }
  const int error = placed == 0 ? 0 : errno;
  RemoveBuilding(temp);
  if (placed != 0 && error == EEXIST)
    return jet::Status(jet::ErrorCode::kIo,
                       path + ": a file of that name exists already; it is left as it is");
  if (placed != 0) {
    return jet::Status(
        jet::ErrorCode::kIo,
        path + ": the new database could not be put in place: " + std::strerror(error));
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
