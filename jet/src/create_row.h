// Rows of the system tables of a new file, encoded as a data page stores them.
#pragma once

#include <string>
#include <vector>

#include "create_table_def.h"
#include "jet/value.h"

namespace jet::create {

// The bytes of one row of a table with `columns` (as in its definition), `values[i]` being the
// value of the column whose number is i (null where absent). Takes whole numbers, Double and
// DateTime, Boolean, Text and Memo (stored as UTF-16LE) and Binary/OLE bytes (Memo and OLE
// values are stored inline, so they must be short).
Result<std::string> EncodeRow(const std::vector<NewColumn>& columns,
                              const std::vector<Value>& values);

}  // namespace jet::create
