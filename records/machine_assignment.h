// Writes the machines chosen for a cell into MACHINE_CELL_XREF.
//
// One record per chosen machine, in the order chosen, each saved before the next is begun, with
// CELL_ID the cell ID text as typed (the database converts it to the column's kind) and
// MACHINE_ID the machine number. A machine already assigned to the cell (a second CONFIRM, or
// the same machines confirmed again) is not written again: each machine-cell pair is stored
// once. The cell ID text is checked first, so that one the column cannot take writes nothing,
// and so is the count: a cell has at most 10 machines, and CONFIRM writes none that would
// make more.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "base/outcome.h"

class RecordSource;

struct Assignment {
  std::vector<int16_t> written;       // in the order chosen
  std::vector<int16_t> alreadyThere;  // chosen, but assigned to the cell before
  QString notice;                     // for the user when some were there already, else empty
};

// Fails with the message for the user when nothing could be checked or written, or when the
// database refused a machine (the message then says which were written).
Outcome<Assignment> assignMachines(RecordSource& xref, const QString& cellIdText,
                                   const std::vector<int16_t>& chosen);
