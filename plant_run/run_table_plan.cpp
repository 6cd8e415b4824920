/*
 * Works out the records of FINAL in memory, in two passes. readSteps() goes through the step table
 * once and keeps the steps of wanted parts; planRunTable() then copies them for each combination
 * index that names their part. A missing plan number is kept as an empty optional by the first and
 * refused by the second.
 */
#include "plant_run/run_table_plan.h"

#include <algorithm>
#include <bitset>
#include <memory>

#include "jet/database.h"
#include "plant_run/whole_column.h"
#include "schema/key_encoding.h"
#include "schema/schema_names.h"

namespace runtable {

namespace {

// Membership of part numbers, one bit for every 16-bit value.
class PartSet {
 public:
  explicit PartSet(const std::vector<int16_t>& parts) {
    for (int16_t p : parts) bits_->set(index(p));
  }
  bool contains(int16_t p) const { return bits_->test(index(p)); }

 private:
  // Shifts the signed range to start at 0: -32768 becomes bit 0, 0 becomes bit 32768 and 32767
  // becomes bit 65535, so no part number falls outside the set.
  static size_t index(int16_t p) { return static_cast<size_t>(static_cast<int>(p) + 32768); }
  // The 65536 bits take 8 KB, held on the heap. This initialiser runs before the constructor body,
  // which needs the cleared bitset to be there.
  std::unique_ptr<std::bitset<65536>> bits_ = std::make_unique<std::bitset<65536>>();
};

QString tableName(const jet::Cursor& cursor) { return QString::fromStdString(cursor.table().name); }

}  // namespace

Outcome<std::vector<Step>> readSteps(jet::Cursor& steps, const std::vector<int16_t>& parts) {
  const jet::TableDef& table = steps.table();
  const char* fields[] = {schema::kPartId, schema::kProcessPlanId, schema::kOperationNo,
                          schema::kMachineId, schema::kMachineTime};
  int column[5];
  for (int i = 0; i < 5; ++i) {
    column[i] = table.ColumnIndex(fields[i]);
    if (column[i] < 0) {
      return fail(QStringLiteral("%1 has no field %2")
                      .arg(tableName(steps), QString::fromLatin1(fields[i])));
    }
  }
  const WholeColumn partId(steps, column[0]);
  const WholeColumn planId(steps, column[1]);
  const PartSet wanted(parts);

  std::vector<Step> read;
  int position = 0;
  for (jet::Status s = steps.MoveFirst();; s = steps.MoveNext()) {
    // The status is looked at before at_end(), so a failed move is reported and not taken for the
    // end of the table.
    if (!s.ok()) {
      return fail(QStringLiteral("%1 could not be read: %2")
                      .arg(tableName(steps), QString::fromStdString(s.message())));
    }
    if (steps.at_end()) break;
    // Counted before the filter, so the number in a message is the record's place in the whole
    // table: if only the third record matches, its position is 3.
    ++position;
    const std::optional<int16_t> part = partId.read(steps);
    if (!part || !wanted.contains(*part)) continue;
    Step step;
    step.position = position;
    step.partId = *part;
    step.processPlanId = planId.read(steps);
    jet::Value* stored[] = {&step.operationNo, &step.machineId, &step.machineTime};
    for (int i = 0; i < 3; ++i) {
      jet::Result<jet::Value> value = steps.Get(column[2 + i]);
      if (!value.ok()) {
        return fail(QStringLiteral("%1 could not be read: %2")
                        .arg(tableName(steps), QString::fromStdString(value.status().message())));
      }
      *stored[i] = std::move(value).value();
    }
    read.push_back(std::move(step));
  }
  return read;
}

Outcome<std::vector<jet::NamedValues>> planRunTable(const std::vector<Step>& steps,
                                                    const std::vector<int16_t>& combination,
                                                    const QString& cellId) {
  std::vector<jet::NamedValues> records;
  const jet::Value cell = jet::Value::Text(cellId.toStdString());
  // The index is the outer loop, so records come grouped by index and a part chosen twice is
  // copied twice. With combination {3, 5, 3}, a step of part 3 with plan number 2 gets
  // PROCESS_PLAN_ID 102 in the first group and 302 in the third.
  for (size_t i = 0; i < combination.size(); ++i) {
    const int16_t index = static_cast<int16_t>(i + 1);
    const int16_t part = combination[i];
    for (const Step& step : steps) {
      if (step.partId != part) continue;
      if (!step.processPlanId) {
        return fail(QStringLiteral("record %1 of PROCESS_PLAN_STEP, a step of part %2, has no "
                                   "whole-number PROCESS_PLAN_ID, so its plan number is unknown")
                        .arg(step.position)
                        .arg(part));
      }
      records.push_back({
          {schema::kOperationNo, step.operationNo},
          {schema::kMachineId, step.machineId},
          {schema::kMachineTime, step.machineTime},
          {schema::kCellId, cell},
          {schema::kProcessPlanId, jet::Value::Int(keys::runTableKey(index, *step.processPlanId))},
          {schema::kPartId, jet::Value::Int(part)},
      });
    }
  }
  return records;
}

}  // namespace runtable
