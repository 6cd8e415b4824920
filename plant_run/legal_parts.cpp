/*
 * Finds the machines of a cell in one table, then walks the other table to list the parts that can
 * be made entirely on them. scanCell() must finish the first walk before it builds the judge,
 * because the judge takes the full machine list when it is constructed. The second walk feeds it a
 * part number and a machine per record, and finish() closes the last run and hands over the
 * result. Field positions are checked before either walk, so a missing field is reported without
 * moving a cursor.
 */
#include "plant_run/legal_parts.h"

#include <algorithm>

#include "jet/database.h"
#include "plant_run/whole_column.h"
#include "schema/key_encoding.h"
#include "schema/schema_names.h"
#include "values/id_text_match.h"
#include "values/whole_number.h"

namespace legalparts {

StepRunJudge::StepRunJudge(std::vector<int16_t> cellMachines) : machines_(std::move(cellMachines)) {
  // Shifting by a negative amount or by 64 and more is undefined, so only machines 0 to 63 enter
  // the mask; others stay reachable through the list.
  for (int16_t m : machines_)
    if (m >= 0 && m < 64) smallMachines_ |= uint64_t{1} << m;
}

bool StepRunJudge::inOtherMachines(int16_t machine) const {
  return std::find(machines_.begin(), machines_.end(), machine) != machines_.end();
}

std::vector<int16_t> StepRunJudge::finish() {
  // A run is closed only by the step after it, so the last one is still open here and would be
  // lost.
  endRun();
  return std::move(legal_);
}

namespace {

Failure readError(const jet::Cursor& cursor, const jet::Status& status) {
  return fail(QStringLiteral("%1 could not be read: %2")
                  .arg(QString::fromStdString(cursor.table().name),
                       QString::fromStdString(status.message())));
}

Failure missingField(const jet::Cursor& cursor, const char* field) {
  return fail(QStringLiteral("%1 has no field %2")
                  .arg(QString::fromStdString(cursor.table().name), QString::fromLatin1(field)));
}

}  // namespace

Outcome<CellScan> scanCell(jet::Cursor& xref, jet::Cursor& steps, const QString& cellText) {
  CellScan scan;

  // The machines of the cell, by the text comparison of their CELL_ID (id_text_match.h).
  const int xrefCell = xref.table().ColumnIndex(schema::kCellId);
  if (xrefCell < 0) return missingField(xref, schema::kCellId);
  if (xref.table().ColumnIndex(schema::kMachineId) < 0)
    return missingField(xref, schema::kMachineId);
  for (const char* field : {schema::kProcessPlanId, schema::kMachineId}) {
    if (steps.table().ColumnIndex(field) < 0) return missingField(steps, field);
  }
  const WholeColumn xrefMachine(xref, xref.table().ColumnIndex(schema::kMachineId));
  const WholeColumn xrefCellNumber(xref, xrefCell);
  const IdTextMatch cell(cellText);
  for (jet::Status s = xref.MoveFirst();; s = xref.MoveNext()) {
    if (!s.ok()) return readError(xref, s);
    if (xref.at_end()) break;
    bool matches = false;
    if (xrefCellNumber.isInteger()) {
      const std::optional<int64_t> id = xrefCellNumber.readWide(xref);
      matches = id && cell.matchesInt(*id);
    } else {
      const jet::Result<jet::Value> id = xref.Get(xrefCell);
      if (!id.ok()) return readError(xref, id.status());
      matches = cell.matches(*id);
    }
    if (!matches) continue;
    // A machine that is no whole number cannot be the machine of any step: it adds nothing.
    if (const std::optional<int16_t> machine = xrefMachine.read(xref))
      scan.machines.push_back(*machine);
  }

  StepRunJudge judge(scan.machines);
  const WholeColumn planId(steps, steps.table().ColumnIndex(schema::kProcessPlanId));
  const WholeColumn machine(steps, steps.table().ColumnIndex(schema::kMachineId));
  const bool integers = planId.isInteger() && machine.isInteger();
  // With cell machines 1 and 2, part 3 on machines 1 and 4 followed by part 5 on machine 2 gives
  // only part 5.
  for (jet::Status s = steps.MoveFirst();; s = steps.MoveNext()) {
    if (!s.ok()) return readError(steps, s);
    if (steps.at_end()) break;
    std::optional<int16_t> part;
    std::optional<int16_t> onMachine;
    if (integers) {
      // The common case, read straight through the cursor's integer path.
      int64_t v = 0;
      if (steps.GetInt(planId.column(), &v) && v >= INT16_MIN && v <= INT16_MAX)
        part = keys::hundreds(static_cast<int16_t>(v));
      // v may still hold the plan number here; it is looked at again only when GetInt succeeds, so
      // it cannot pass for a machine.
      if (steps.GetInt(machine.column(), &v) && v >= INT16_MIN && v <= INT16_MAX)
        onMachine = static_cast<int16_t>(v);
    } else {
      part = planId.read(steps);
      if (part) part = keys::hundreds(*part);
      onMachine = machine.read(steps);
    }
    judge.step(part, onMachine);
  }
  scan.parts = judge.finish();
  return scan;
}

}  // namespace legalparts
