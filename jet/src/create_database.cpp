// Database::Create: a new file, then a read-write handle on it.
#include "create_file.h"
#include "jet/database.h"

namespace jet {

Result<std::unique_ptr<Database>> Database::Create(const std::string& path,
                                                   const std::vector<TableSpec>& tables) {
  JET_RETURN_IF_ERROR(create::WriteNewDatabaseFile(path, tables));
  return Database::Open(path, OpenMode::kReadWrite);
}

}  // namespace jet
