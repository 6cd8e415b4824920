// The plant database's tables, fields, keys and indexes, as one definition that the set-up tool,
// `ostrevan-mdb create` and the tests share. Plain C++: no Qt.
//
// Field types: whole numbers are Integer (16-bit, the range the screens compute in), names and
// descriptions Text of 50 characters, Failure_rate Double.
//
// Keys and indexes:
// - PART.PART_ID and CELL.CELL_ID are primary keys, MACHINE.MACHINE_ID has a unique index. The
//   steps of a part are found by PART_ID and the machines of a cell by CELL_ID, so two parts (or
//   cells) with one number would silently share each other's steps (machines); a run takes the
//   failure rates of machines 1 to n from the first n MACHINE records, so a second machine 4
//   would silently stand in for another machine. The database refuses the second record
//   instead, with a message naming the key and the value. MACHINE's key is unique, not primary,
//   so that a machine added on the machine screen without a number is still stored, as before.
//   Files made before MACHINE had its key may still hold repeated numbers: plant_keys.h finds
//   them.
// - MACHINE_CELL_XREF.CELL_ID and PROCESS_PLAN_STEP.PART_ID have plain indexes (the look-ups of
//   the cell and part screens); FINAL, refilled on every run, has none.
// - PROCESS_PLAN has PROCESS_PLAN_ID as primary key, PART_CELL_XREF the pair (PART_ID, CELL_ID);
//   no screen writes either table.
#pragma once

#include <vector>

#include "jet/database.h"

namespace schema {

// The eight tables of the plant database, in the order they are created.
std::vector<jet::TableSpec> PlantTables();

}  // namespace schema
