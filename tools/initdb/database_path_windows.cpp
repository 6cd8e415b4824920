// The default database path on Windows, where the fixed path stands as written; see
// database_path.h.
#include "tools/initdb/database_path.h"

#include "fixed_paths/fixed_paths.h"

namespace demo {

std::string DefaultDatabasePath() { return paths::kDatabase; }

std::string DefaultSimulatorFolder() { return paths::kFilesDir; }

}  // namespace demo
