// The plant database's schema; see ostrevan_schema.h for the choice of keys.
#include "schema/ostrevan_schema.h"

#include <string>

#include "schema/schema_names.h"

namespace schema {

namespace {

constexpr uint16_t kTextSize = 50;  // characters of every name and description

// The 16-bit range also limits the packed PROCESS_PLAN_ID: the largest value, 32767, is hundreds
// 327 with plan number 67.
jet::ColumnSpec Whole(const char* name) {
  jet::ColumnSpec c;
  c.name = name;
  c.type = jet::ColumnType::kInteger;
  return c;
}

jet::ColumnSpec Text(const char* name) {
  jet::ColumnSpec c;
  c.name = name;
  c.type = jet::ColumnType::kText;
  c.size = kTextSize;
  return c;
}

jet::ColumnSpec Real(const char* name) {
  jet::ColumnSpec c;
  c.name = name;
  c.type = jet::ColumnType::kDouble;
  return c;
}

// Several columns make one combined key: with (PART_ID, CELL_ID), part 3 may stand with cells 1
// and 2, but the pair (3, 1) only once.
jet::IndexSpec PrimaryKey(std::vector<std::string> columns) {
  jet::IndexSpec i;
  i.name = "PrimaryKey";
  i.columns = std::move(columns);
  i.primary = true;
  i.unique = true;
  return i;
}

// Refuses a second record with a value already taken; records without a value may be many.
jet::IndexSpec Unique(const char* column) {
  jet::IndexSpec i;
  i.name = column;
  i.columns = {column};
  i.unique = true;
  return i;
}

// Sets neither flag, as many records share the value: a part has many steps, a cell many machines.
jet::IndexSpec Plain(const char* column) {
  jet::IndexSpec i;
  i.name = column;
  i.columns = {column};
  return i;
}

}  // namespace

// Each entry gives the table's name, its fields in order, then its indexes. FINAL has the fields
// of PROCESS_PLAN_STEP, but with CELL_ID ahead of PART_ID, so the position of PART_ID differs
// between the two; code handling both should find fields by name.
std::vector<jet::TableSpec> PlantTables() {
  return {
      {kPart, {Whole(kPartId), Text(kPartDescription)}, {PrimaryKey({kPartId})}},
      {kMachine,
       {Whole(kMachineId), Text(kMachineName), Text(kMachineDescription), Whole(kMachineTime),
        Real(kFailureRate)},
       {Unique(kMachineId)}},
      {kCell, {Whole(kCellId), Text(kCellDescription)}, {PrimaryKey({kCellId})}},
      {kMachineCellXref, {Whole(kCellId), Whole(kMachineId)}, {Plain(kCellId)}},
      {kProcessPlanStep,
       {Whole(kProcessPlanId), Whole(kOperationNo), Whole(kMachineId), Whole(kMachineTime),
        Whole(kPartId)},
       {Plain(kPartId)}},
      {kFinal,
       {Whole(kProcessPlanId), Whole(kOperationNo), Whole(kMachineId), Whole(kMachineTime),
        Whole(kCellId), Whole(kPartId)},
       {}},
      {kProcessPlan, {Whole(kProcessPlanId), Whole(kPartId)}, {PrimaryKey({kProcessPlanId})}},
      {kPartCellXref, {Whole(kPartId), Whole(kCellId)}, {PrimaryKey({kPartId, kCellId})}},
  };
}

}  // namespace schema
