// The demo plant's rows; see demo_plant.h.
#include "tools/demo_plant.h"

#include "schema/schema_names.h"

namespace demo {

namespace {

using jet::Value;

struct Machine {
  const char* name;
  const char* description;
  int time;
  double failure_rate;
};

// Machines 1 to 10, in this order.
constexpr Machine kMachines[] = {
    {"Lathe L-200", "CNC lathe for shafts and bushings", 6, 0.020},
    {"Mill M-310", "Vertical milling centre", 8, 0.030},
    {"Drill D-120", "Radial drill press", 3, 0.010},
    {"Grinder G-50", "Cylindrical grinder", 5, 0.015},
    {"Saw S-80", "Band saw for bar stock", 2, 0.005},
    {"Press P-400", "Hydraulic press brake", 4, 0.025},
    {"Welder W-30", "MIG welding station", 7, 0.040},
    {"Paint booth B-1", "Powder coating booth", 9, 0.012},
    {"Deburr D-9", "Vibratory deburring tub", 3, 0.008},
    {"Inspection Q-1", "Coordinate measuring machine", 4, 0.002},
};

struct Cell {
  int id;
  const char* description;
  std::vector<int> machines;
};

const std::vector<Cell>& Cells() {
  static const std::vector<Cell> cells = {
      {1, "Turning cell", {1, 3, 4, 10}},
      {2, "Milling cell", {2, 3, 9, 10}},
      {3, "Fabrication cell", {5, 6, 7, 8}},
      {4, "Assembly line", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  return cells;
}

struct Step {
  int machine;
  int time;
};

struct Part {
  int id;
  const char* description;
  std::vector<std::vector<Step>> plans;  // plan 1, 2, ...
};

// Legal parts: cell 1 makes 1 and 2; cell 2 makes 3 and 4; cell 3 makes 5 and 6; cell 4
// (no inspection) makes 2, 5, 6 and 8. Part 7 needs machines of two cells and no cell makes it.
const std::vector<Part>& Parts() {
  static const std::vector<Part> parts = {
      {1, "Shaft", {{{1, 6}, {4, 5}, {10, 2}}, {{1, 7}, {3, 2}, {10, 2}}}},
      {2, "Bushing", {{{1, 4}, {3, 3}}}},
      {3, "Bracket", {{{2, 8}, {3, 2}, {9, 3}}, {{2, 9}, {9, 3}, {10, 2}}, {{3, 4}, {9, 2}}}},
      {4, "Cover plate", {{{2, 5}, {10, 1}}}},
      {5, "Frame", {{{5, 2}, {7, 9}, {8, 6}}, {{5, 3}, {6, 4}, {7, 8}, {8, 6}}}},
      {6, "Panel", {{{6, 3}, {8, 5}}}},
      {7, "Housing", {{{1, 5}, {2, 7}, {3, 2}, {10, 3}}, {{2, 6}, {1, 5}, {4, 4}, {10, 3}}}},
      {8, "Gear blank", {{{1, 6}, {4, 6}}, {{5, 2}, {4, 7}}}},
  };
  return parts;
}

DemoRow Row(const char* table, jet::NamedValues values) { return {table, std::move(values)}; }

Value Int(int v) { return Value::Int(v); }
Value Text(const char* t) { return Value::Text(t); }

// The steps of `part` as PROCESS_PLAN_STEP (or FINAL, with `index` for the hundreds) rows.
void AppendSteps(const Part& part, int hundreds, const char* table, int cell,
                 std::vector<DemoRow>* rows) {
  for (size_t plan = 0; plan < part.plans.size(); ++plan) {
    const int plan_id = hundreds * 100 + static_cast<int>(plan) + 1;
    int operation = 0;
    for (const Step& step : part.plans[plan]) {
      jet::NamedValues v = {{schema::kProcessPlanId, Int(plan_id)},
                            {schema::kOperationNo, Int(++operation)},
                            {schema::kMachineId, Int(step.machine)},
                            {schema::kMachineTime, Int(step.time)}};
      if (cell > 0) v.push_back({schema::kCellId, Int(cell)});
      v.push_back({schema::kPartId, Int(part.id)});
      rows->push_back(Row(table, std::move(v)));
    }
  }
}

bool MakesPart(const Cell& cell, const Part& part) {
  for (const auto& plan : part.plans)
    for (const Step& step : plan) {
      bool found = false;
      for (int m : cell.machines) found = found || m == step.machine;
      if (!found) return false;
    }
  return true;
}

}  // namespace

std::vector<DemoRow> DemoPlantRows() {
  std::vector<DemoRow> rows;
  int id = 0;
  for (const Machine& m : kMachines) {
    rows.push_back(Row(schema::kMachine, {{schema::kMachineId, Int(++id)},
                                          {schema::kMachineName, Text(m.name)},
                                          {schema::kMachineDescription, Text(m.description)},
                                          {schema::kMachineTime, Int(m.time)},
                                          {schema::kFailureRate, Value::Double(m.failure_rate)}}));
  }
  for (const Cell& c : Cells())
    rows.push_back(Row(schema::kCell, {{schema::kCellId, Int(c.id)},
                                       {schema::kCellDescription, Text(c.description)}}));
  for (const Cell& c : Cells())
    for (int m : c.machines)
      rows.push_back(Row(schema::kMachineCellXref,
                         {{schema::kCellId, Int(c.id)}, {schema::kMachineId, Int(m)}}));
  for (const Part& p : Parts())
    rows.push_back(Row(schema::kPart, {{schema::kPartId, Int(p.id)},
                                       {schema::kPartDescription, Text(p.description)}}));
  for (const Part& p : Parts()) AppendSteps(p, p.id, schema::kProcessPlanStep, 0, &rows);
  for (const Part& p : Parts())
    for (size_t plan = 0; plan < p.plans.size(); ++plan)
      rows.push_back(Row(schema::kProcessPlan,
                         {{schema::kProcessPlanId, Int(p.id * 100 + static_cast<int>(plan) + 1)},
                          {schema::kPartId, Int(p.id)}}));
  for (const Cell& c : Cells())
    for (const Part& p : Parts())
      if (MakesPart(c, p))
        rows.push_back(Row(schema::kPartCellXref,
                           {{schema::kPartId, Int(p.id)}, {schema::kCellId, Int(c.id)}}));
  // The last run: cell 1 with part types 1 and 2, as the selection screen would leave it.
  AppendSteps(Parts()[0], 1, schema::kFinal, 1, &rows);
  AppendSteps(Parts()[1], 2, schema::kFinal, 1, &rows);
  return rows;
}

}  // namespace demo
