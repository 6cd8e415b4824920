// ostrevan-mdb create FILE: a new, empty plant database (the plant tables, no rows), so that
// files with exact contents can be built with `insert`. An existing FILE is never replaced.
#include <cstdio>

#include "command.h"
#include "data/ostrevan_schema.h"
#include "jet/database.h"

namespace mdbtool {
namespace {

int RunCreate(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("create");
  auto db = jet::Database::Create(args[0], schema::PlantTables());
  if (!db.ok()) return Fail(db.status().message());
  std::printf("created %s with the plant tables, empty\n", args[0].c_str());
  return 0;
}

const CommandRegistration kCreate("create", "FILE",
                                  "create an empty plant database (refuses an existing FILE)",
                                  RunCreate);

}  // namespace
}  // namespace mdbtool
