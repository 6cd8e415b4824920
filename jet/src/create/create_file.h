// Writing a new database file to disk.
#pragma once

#include <string>
#include <vector>

#include "jet/database.h"

namespace jet::create {

// Days since 1899-12-30 (the format's date form) of the current time.
double NowInDays();

// Writes a new database file holding the system tables and the empty user tables `tables`.
// The file appears whole or not at all: it is written and synced under a temporary name beside
// `path`, then moved to `path` in a way that fails if anything is there already (an existing
// file is never replaced).
Status WriteNewDatabaseFile(const std::string& path, const std::vector<TableSpec>& tables);

}  // namespace jet::create
