// The legal parts of a cell: the parts whose every process plan step runs on a machine of the
// cell.
//
// The machines of the cell come from MACHINE_CELL_XREF: every record whose CELL_ID, written as
// text, equals the cell's id as the screen shows it (IdTextMatch; a record without a CELL_ID
// belongs to no cell). The steps of PROCESS_PLAN_STEP are judged
// in table order, one run of consecutive records with the same part number (the hundreds of
// PROCESS_PLAN_ID) at a time: a run is legal when every one of its steps names a machine of
// the cell. The steps of one part normally stand together; if they stand in two separate runs,
// each run is judged by itself and the part may be listed twice.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/outcome.h"

namespace jet {
class Cursor;
}

namespace legalparts {

// Judges the steps of PROCESS_PLAN_STEP, fed one at a time in table order.
class StepRunJudge {
 public:
  explicit StepRunJudge(std::vector<int16_t> cellMachines);

  // One step: its part number and machine, each empty when the field holds no whole number.
  // A step without a part number belongs to no part: it ends the run before it and is never
  // listed. A step without a machine number runs on no machine of the cell.
  void step(std::optional<int16_t> partNumber, std::optional<int16_t> machine) {
    if (!partNumber) {
      endRun();
      return;
    }
    if (!inRun_ || *partNumber != runPart_) {
      endRun();
      inRun_ = true;
      runPart_ = *partNumber;
      runLegal_ = true;
    }
    if (runLegal_ && !(machine && inCell(*machine))) runLegal_ = false;
  }

  // Ends the last run; the legal parts in table order, one entry per legal run.
  std::vector<int16_t> finish();

 private:
  void endRun() {
    if (inRun_ && runLegal_) legal_.push_back(runPart_);
    inRun_ = false;
  }
  // Machines 0 to 63 are looked up in a bit mask, since the scan asks once for every step.
  bool inCell(int16_t machine) const {
    if (machine >= 0 && machine < 64) return (smallMachines_ >> machine) & 1u;
    return inOtherMachines(machine);
  }
  bool inOtherMachines(int16_t machine) const;

  std::vector<int16_t> machines_;
  uint64_t smallMachines_ = 0;
  std::vector<int16_t> legal_;
  bool inRun_ = false;  // a run with a part number is open
  int16_t runPart_ = 0;
  bool runLegal_ = true;
};

struct CellScan {
  std::vector<int16_t> machines;  // MACHINE_ID of each machine of the cell, in table order
  std::vector<int16_t> parts;     // the legal parts, in PROCESS_PLAN_STEP order
};

// Walks MACHINE_CELL_XREF (`xref`) and PROCESS_PLAN_STEP (`steps`) from their first records to
// their ends. An empty table is no error: it gives no machines or no legal parts. Fails when a
// table cannot be read or lacks a field, naming the table.
Outcome<CellScan> scanCell(jet::Cursor& xref, jet::Cursor& steps, const QString& cellText);

}  // namespace legalparts
