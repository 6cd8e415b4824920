// The bytes of a whole new database file, built in one pass with every table known.
#pragma once

#include <string>
#include <vector>

#include "jet/database.h"

namespace jet::create {

// The file image of a new Jet 4 database holding the system tables and the empty user tables
// `tables`, created at `created_days` (days since 1899-12-30). Refuses bad table descriptions
// with kInvalidValue and what the creator cannot lay out with kUnsupported.
Result<std::string> BuildDatabaseImage(const std::vector<TableSpec>& tables, double created_days);

}  // namespace jet::create
