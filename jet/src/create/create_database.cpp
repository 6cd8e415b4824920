// Database::Create: a new file, then a read-write handle on it.
#include "create/create_file.h"
#include "jet/database.h"
#include "platform/file_system.h"

namespace jet {

Result<std::unique_ptr<Database>> Database::Create(const std::string& path,
                                                   const std::vector<TableSpec>& tables) {
  JET_RETURN_IF_ERROR(create::WriteNewDatabaseFile(path, tables));
  auto opened = Database::Open(path, OpenMode::kReadWrite);
  if (!opened.ok()) {
    // The new file is ours alone so far; take it away so that creating is all or nothing.
    platform::Remove(path);
    return Status(opened.status().code(),
                  "the new file could not be opened and was removed: " + opened.status().message());
  }
  return opened;
}

}  // namespace jet
