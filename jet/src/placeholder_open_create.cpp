// Placeholder for opening files, so that everything above the engine links while the reading
// side is written. It refuses with kUnsupported. Delete this file when the real
// Database::Open lands (Database::Create is in create_database.cpp).
#include "jet/database.h"

namespace jet {

Result<std::unique_ptr<Database>> Database::Open(const std::string& path, OpenMode) {
  return Status(ErrorCode::kUnsupported, "opening " + path + ": reading database files is not built yet");
}

}  // namespace jet
