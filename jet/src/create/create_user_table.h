// A user table to be created, from its description to the definition the new file holds.
#pragma once

#include <string>
#include <vector>

#include "create/create_table_def.h"
#include "format/column_properties.h"
#include "jet/database.h"

namespace jet::create {

struct UserTable {
  std::string name;
  NewTableDef def;         // page numbers and map pointers still to fill
  std::string properties;  // the LvProp value of its catalog row (Required columns), or empty
};

// Checks `wanted` (names, sizes, kinds, indexes) and lays out its columns: numbers in the order
// given, fixed columns packed in that order, variable columns in slots in that order.
// A refusal names the table and the column or index.
Result<UserTable> LayOutUserTable(const TableSpec& wanted);

// Checks the table names of a new file: present, at most 64 characters, no two the same
// without regard to case, none reserved for the system ("MSys...").
Status CheckTableNames(const std::vector<TableSpec>& tables);

}  // namespace jet::create
