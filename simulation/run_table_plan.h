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

#include "jet/value.h"

namespace jet {
class Cursor;
}

namespace runtable {

// A step of PROCESS_PLAN_STEP that belongs to one of the chosen part types.
struct Step {
  int position = 0;                       // 1-based record number in table order, for messages
  int16_t partId = 0;                     // PART_ID, as a number
  std::optional<int16_t> processPlanId;   // empty when the field holds no whole number
  jet::Value operationNo;
  jet::Value machineId;
  jet::Value machineTime;
};

struct StepsRead {
  std::vector<Step> steps;  // in table order
  QString error;            // set when the table could not be read
};

// Walks PROCESS_PLAN_STEP once and keeps the steps whose PART_ID, read as a number, is one of
// `parts`. A PART_ID that is no number matches no part.
StepsRead readSteps(jet::Cursor& steps, const std::vector<int16_t>& parts);

struct Plan {
  std::vector<jet::NamedValues> records;  // FINAL records in the order they are to be added
  QString error;                          // set when a step cannot be copied
};

// The FINAL records of `combination` (the part number at index 1, 2, ...) in the cell
// `cellId`. Refused when a step to copy has no whole-number PROCESS_PLAN_ID.
Plan planRunTable(const std::vector<Step>& steps, const std::vector<int16_t>& combination,
                  const QString& cellId);

}  // namespace runtable
