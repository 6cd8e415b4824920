// The default database path through the program's path mapping; see database_path.h.
#include "tools/initdb/database_path.h"

#include "base/paths.h"

namespace demo {

std::string DefaultDatabasePath() { return paths::localPath(paths::kDatabase).toStdString(); }

std::string DefaultSimulatorFolder() {
  return paths::localPath(paths::kFilesDir).toStdString();
}

}  // namespace demo
