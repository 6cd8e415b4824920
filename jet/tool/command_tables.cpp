// ostrevan-mdb tables FILE: the user tables, one name a line, in catalog order.
#include <cstdio>

#include "command.h"
#include "jet/database.h"

namespace mdbtool {
namespace {

int RunTables(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("tables");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadOnly);
  if (!db.ok()) return Fail(db.status().message());
  auto names = (*db)->TableNames();
  if (!names.ok()) return Fail(names.status().message());
  for (const std::string& name : *names) std::printf("%s\n", name.c_str());
  return 0;
}

const CommandRegistration kTables("tables", "FILE", "list the user tables in catalog order",
                                  RunTables);

}  // namespace
}  // namespace mdbtool
