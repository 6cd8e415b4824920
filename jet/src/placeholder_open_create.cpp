// Placeholders for opening and creating files, so that everything above the engine links while
// the reading and creating sides are written. Each refuses with kUnsupported. Delete this file
// when the real Database::Open and Database::Create land.
#include "jet/database.h"

namespace jet {

Result<std::unique_ptr<Database>> Database::Open(const std::string& path, OpenMode) {
  return Status(ErrorCode::kUnsupported, "opening " + path + ": reading database files is not built yet");
}

Result<std::unique_ptr<Database>> Database::Create(const std::string& path,
                                                   const std::vector<TableSpec>&) {
  return Status(ErrorCode::kUnsupported, "creating " + path + ": creating database files is not built yet");
}

}  // namespace jet
