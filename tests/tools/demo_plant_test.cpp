// The demo plant keeps the invariants the screens rely on, and gives every screen something to
// show: each cell can make some parts and not others.
#include "tools/demo_plant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "schema/ostrevan_schema.h"
#include "schema/schema_names.h"

namespace {

int64_t Get(const jet::NamedValues& values, const char* name) {
  for (const auto& [n, v] : values)
    if (n == name) return v.int_value();
  ADD_FAILURE() << "no " << name;
  return -1;
}

std::vector<jet::NamedValues> RowsOf(const char* table) {
  std::vector<jet::NamedValues> out;
  for (const demo::DemoRow& r : demo::DemoPlantRows())
    if (r.table == table) out.push_back(r.values);
  return out;
}

TEST(DemoPlant, EveryValueFitsItsTableAndColumn) {
  std::map<std::string, std::set<std::string>> columns;
  for (const jet::TableSpec& t : schema::PlantTables())
    for (const jet::ColumnSpec& c : t.columns) columns[t.name].insert(c.name);
  for (const demo::DemoRow& r : demo::DemoPlantRows()) {
    ASSERT_TRUE(columns.count(r.table)) << r.table;
    for (const auto& [name, value] : r.values) {
      EXPECT_TRUE(columns[r.table].count(name)) << r.table << "." << name;
      if (value.kind() == jet::Value::Kind::kInt) {
        EXPECT_GE(value.int_value(), -32768) << r.table << "." << name;
        EXPECT_LE(value.int_value(), 32767) << r.table << "." << name;
      }
      if (value.kind() == jet::Value::Kind::kText) {
        EXPECT_LE(value.text().size(), 50u);
      }
    }
  }
}

TEST(DemoPlant, MachinesAreNumberedByTheirPlaceInTheTable) {
  const auto machines = RowsOf(schema::kMachine);
  ASSERT_EQ(machines.size(), 10u);
  for (size_t i = 0; i < machines.size(); ++i) {
    EXPECT_EQ(Get(machines[i], schema::kMachineId), static_cast<int64_t>(i + 1));
    EXPECT_EQ(machines[i].size(), 5u) << "machine " << i + 1 << " lacks a field";
  }
}

TEST(DemoPlant, StepsOfEachPartStandTogetherWithPlansInOrder) {
  std::vector<int64_t> part_runs;  // the part of each unbroken run of steps
  std::map<int64_t, int> steps_of_part;
  std::map<int64_t, std::set<int64_t>> plans_of_part;
  int64_t last_plan = -1;
  int64_t last_operation = 0;
  for (const auto& step : RowsOf(schema::kProcessPlanStep)) {
    const int64_t plan_id = Get(step, schema::kProcessPlanId);
    const int64_t part = Get(step, schema::kPartId);
    EXPECT_EQ(plan_id / 100, part) << "plan " << plan_id;
    if (part_runs.empty() || part_runs.back() != part) part_runs.push_back(part);
    if (plan_id == last_plan) {
      EXPECT_GT(Get(step, schema::kOperationNo), last_operation) << "plan " << plan_id;
    } else {
      EXPECT_TRUE(plan_id > last_plan || plan_id / 100 != last_plan / 100) << "plan " << plan_id;
    }
    last_plan = plan_id;
    last_operation = Get(step, schema::kOperationNo);
    const int64_t machine = Get(step, schema::kMachineId);
    EXPECT_TRUE(machine >= 1 && machine <= 10) << "plan " << plan_id;
    ++steps_of_part[part];
    plans_of_part[part].insert(plan_id);
  }
  std::set<int64_t> distinct(part_runs.begin(), part_runs.end());
  EXPECT_EQ(distinct.size(), part_runs.size()) << "a part's steps are split";
  EXPECT_EQ(distinct.size(), RowsOf(schema::kPart).size());
  for (const auto& [part, count] : steps_of_part) EXPECT_LE(count, 10) << "part " << part;
  for (const auto& [part, plans] : plans_of_part) {
    EXPECT_GE(plans.size(), 1u);
    EXPECT_LE(plans.size(), 3u) << "part " << part;
  }
}

// Legal parts worked out as the selection screen does: a run of one part's steps is legal when
// every step's machine belongs to the cell.
TEST(DemoPlant, EveryCellMakesSomePartsAndNotOthers) {
  std::map<int64_t, std::set<int64_t>> machines_of_cell;
  for (const auto& x : RowsOf(schema::kMachineCellXref))
    machines_of_cell[Get(x, schema::kCellId)].insert(Get(x, schema::kMachineId));
  ASSERT_GE(machines_of_cell.size(), 3u);
  for (const auto& cell : RowsOf(schema::kCell)) {
    const int64_t id = Get(cell, schema::kCellId);
    const auto& machines = machines_of_cell[id];
    EXPECT_LE(machines.size(), 10u);
    std::map<int64_t, bool> legal;
    for (const auto& step : RowsOf(schema::kProcessPlanStep)) {
      const int64_t part = Get(step, schema::kProcessPlanId) / 100;
      const bool here = machines.count(Get(step, schema::kMachineId)) > 0;
      legal[part] = (legal.count(part) ? legal[part] : true) && here;
    }
    const auto made = std::count_if(legal.begin(), legal.end(), [](auto& p) { return p.second; });
    EXPECT_GT(made, 0) << "cell " << id << " makes nothing";
    EXPECT_LT(made, static_cast<long>(legal.size())) << "cell " << id << " makes everything";
    EXPECT_LE(made, 10);
  }
}

TEST(DemoPlant, TheLastRunTableIsNumberedByCombinationIndex) {
  const auto final_rows = RowsOf(schema::kFinal);
  ASSERT_FALSE(final_rows.empty());
  int64_t index = 0;
  for (const auto& r : final_rows) {
    const int64_t hundreds = Get(r, schema::kProcessPlanId) / 100;
    EXPECT_TRUE(hundreds == index || hundreds == index + 1);
    index = hundreds;
  }
  EXPECT_EQ(index, 2);  // two part types: the hundreds of the last record
}

}  // namespace
