// The machines assigned to one cell in MACHINE_CELL_XREF.
//
// A record belongs to the cell when its CELL_ID, in its text form, equals the cell ID text
// exactly (IdTextMatch). Records of the cell without a MACHINE_ID assign no machine and are
// left out.
#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

#include "jet/database.h"
#include "jet/status.h"

struct CellMachines {
  QStringList texts;             // each MACHINE_ID's text form, in table order
  std::vector<int64_t> numbers;  // the whole-number MACHINE_IDs among them
};

// Reads every row of `xref` (a cursor on MACHINE_CELL_XREF) from the first, once. Fails only
// when the file cannot be read or the table lacks CELL_ID or MACHINE_ID.
jet::Status findMachinesOfCell(jet::Cursor& xref, const QString& cellIdText, CellMachines* out);
