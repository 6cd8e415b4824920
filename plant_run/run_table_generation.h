// Rewriting the run table FINAL from a chosen combination of part types, on the engine: a cursor
// on PROCESS_PLAN_STEP to read the steps, and the database that holds FINAL to write them.
//
// Everything that can be checked is checked first: that the steps can be read, that FINAL can
// be written and has its fields, that every step to copy has a plan number, and that every value
// fits its FINAL column. Then FINAL is emptied and refilled in one save of the database, whole
// or not at all: on any failure FINAL keeps its previous run table and the message says so.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "base/outcome.h"
#include "jet/value.h"

namespace jet {
class Cursor;
class Database;
struct TableDef;
}  // namespace jet

namespace runtable {

// "The run table was not written: <why>. FINAL was not changed."
Failure notWritten(const QString& why);

// Empties FINAL of `database` and fills it with the steps read through `steps` (from its first
// record) of `combination`, the part number at each combination index 1, 2, ..., in the cell
// shown as `cellId`. Gives the number of records written.
Outcome<int> generate(jet::Cursor& steps, jet::Database& database,
                      const std::vector<int16_t>& combination, const QString& cellId);

// The FINAL records of `combination` in the cell `cellId`, from the steps read through `steps`,
// in the order generate() adds them; nothing is written.
Outcome<std::vector<jet::NamedValues>> plannedRecords(jet::Cursor& steps,
                                                      const std::vector<int16_t>& combination,
                                                      const QString& cellId);

// `records` as FINAL (`final`, its definition) would store them: every value checked, and texts
// converted, for its column. What replaceAll() saves; also for reading a run table that is
// worked out but not written (a read-only database).
Outcome<std::vector<jet::NamedValues>> fitToFinal(const jet::TableDef& final,
                                                  const std::vector<jet::NamedValues>& records);

// Replaces every record of FINAL by `records`, each given field by field in the order to set
// them. Used by generate() once the records are known.
Outcome<int> replaceAll(jet::Database& database, const std::vector<jet::NamedValues>& records);

}  // namespace runtable
