// Repeated identifiers in a plant database: PART_ID in PART, MACHINE_ID in MACHINE and CELL_ID
// in CELL. The databases this system creates refuse them (ostrevan_schema.h), but a file made
// elsewhere, or before MACHINE had its key, may hold them, and the screens and the experiment
// then quietly take one record for the other. Plain C++ over the engine, no Qt.
#pragma once

#include <string>
#include <vector>

#include "jet/database.h"

namespace schema {

struct RepeatedKey {
  std::string table;
  std::string field;
  std::string value;  // the stored value's text
  int records = 0;    // how many records hold it, 2 or more
};

// Every value of the three identifiers that stands in more than one record: by table (PART,
// MACHINE, CELL), each table's values in the order of their first record. A table or field the
// file lacks, and records without a value, are passed over. Fails only when the file cannot be
// read.
jet::Result<std::vector<RepeatedKey>> RepeatedKeys(jet::Database& db);

// One line for the user: "MACHINE_ID 4 stands in 2 records of MACHINE: ..." and what that does.
std::string Describe(const RepeatedKey& key);

}  // namespace schema
