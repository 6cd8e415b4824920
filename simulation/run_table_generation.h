// Rewriting the run table FINAL from a chosen combination of part types, through the screen's
// record sources on PROCESS_PLAN_STEP and FINAL.
//
// Everything that can be checked is checked first: that both tables can be read, that FINAL can
// be written and has its fields, that every step to copy has a plan number, and that every value
// fits its FINAL column. Then FINAL is emptied and refilled in one save of the database, whole
// or not at all: on any failure FINAL keeps its previous run table and the message says so.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "jet/value.h"

class RecordSource;

namespace runtable {

struct Generation {
  bool written = false;  // FINAL holds the new run table
  int records = 0;       // records written when `written`
  QString message;       // when not written: what went wrong and what FINAL holds
};

// Empties FINAL (`final`) and fills it with the steps (`steps`) of `combination`, the part
// number at each combination index 1, 2, ..., in the cell shown as `cellId`.
Generation generate(RecordSource& steps, RecordSource& final,
                    const std::vector<int16_t>& combination, const QString& cellId);

// Replaces every record of FINAL by `records`, each given field by field in the order to set
// them. Used by generate() once the records are known.
Generation replaceAll(RecordSource& final, const std::vector<jet::NamedValues>& records);

}  // namespace runtable
