// ostrevan-mdb check FILE: walks every table and index; a line for each fault, exit code 1
// when there is any; then a line "note: ..." for each note, which leaves the exit code alone.
#include <cstdio>

#include "command.h"
#include "jet/database.h"

namespace mdbtool {
namespace {

int RunCheck(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("check");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadOnly);
  if (!db.ok()) return Fail(db.status().message());
  std::vector<std::string> notes;
  auto faults = (*db)->Check(&notes);
  if (!faults.ok()) return Fail(faults.status().message());
  for (const auto& f : *faults) std::printf("%s\n", f.c_str());
  for (const auto& n : notes) std::printf("note: %s\n", n.c_str());
  return faults->empty() ? 0 : 1;
}

const CommandRegistration kCheck("check", "FILE",
                                 "check that indexes, usage maps and row counts agree", RunCheck);

}  // namespace
}  // namespace mdbtool
