// The records of the run table FINAL for a chosen combination of part types, worked out before
// anything is written.
//
// For each combination index k from 1, the steps of PROCESS_PLAN_STEP whose PART_ID equals the
// part number chosen at k are copied in table order. Each copy carries OPERATION_NO, MACHINE_ID
// and MACHINE_TIME as stored, the cell's id as the screen shows it, PROCESS_PLAN_ID
// k x 100 + the step's plan number, and the part number; the fields are listed in that order,
// the order in which they are set.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/outcome.h"
#include "jet/value.h"

namespace jet {
class Cursor;
}

namespace runtable {

// A step of PROCESS_PLAN_STEP that belongs to one of the chosen part types.
struct Step {
  int position = 0;                      // 1-based record number in table order, for messages
  int16_t partId = 0;                    // PART_ID, as a number
  std::optional<int16_t> processPlanId;  // empty when the field holds no whole number
  jet::Value operationNo;
  jet::Value machineId;
  jet::Value machineTime;
};

// Walks PROCESS_PLAN_STEP once and keeps, in table order, the steps whose PART_ID, read as a
// number, is one of `parts`. A PART_ID that is no number matches no part. Fails when the table
// cannot be read or lacks a field.
Outcome<std::vector<Step>> readSteps(jet::Cursor& steps, const std::vector<int16_t>& parts);

// The FINAL records of `combination` (the part number at index 1, 2, ...) in the cell
// `cellId`, in the order they are to be added. Refused when a step to copy has no whole-number
// PROCESS_PLAN_ID.
Outcome<std::vector<jet::NamedValues>> planRunTable(const std::vector<Step>& steps,
                                                    const std::vector<int16_t>& combination,
                                                    const QString& cellId);

}  // namespace runtable
