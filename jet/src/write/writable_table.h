// The bridge from a decoded table definition to what writes need: row shape, columns and the
// indexes to keep, and whether the engine may write the table at all.
#pragma once

#include <string>

#include "read/table_definition.h"
#include "write/table_writer.h"

namespace jet {

// Why the engine will not write this table (an index it cannot keep true, or properties it
// cannot read), or empty. Index columns of kinds the engine has no key encoding for (Boolean,
// Binary, GUID, Decimal, Memo, OLE) make the table read-only; so does a damaged property blob,
// as the columns' defaults and rules are then unknown.
std::string WriteRefusal(const TableLayout& layout);

WriteTable BuildWriteTable(const TableLayout& layout);

// Why a system table of the file (MSysObjects and the others) is not written.
std::string SystemTableRefusal(const std::string& table);

}  // namespace jet
