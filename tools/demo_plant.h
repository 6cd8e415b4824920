// The demo plant: a small plant in which every screen has something to show. Plain C++.
//
// Ten machines 1 to 10 in table order; four cells, each able to make some parts and not
// others; eight parts with one to three process plans each, the steps of a part together and
// its plans in order, every PROCESS_PLAN_ID's hundreds equal to its PART_ID; the run table of
// a last run (cell 1, part types 1 and 2), so that a run can be repeated from the main screen.
#pragma once

#include <string>
#include <vector>

#include "jet/value.h"

namespace demo {

struct DemoRow {
  std::string table;
  jet::NamedValues values;
};

// Every row of the demo plant, table by table, in the order they are to be inserted.
std::vector<DemoRow> DemoPlantRows();

}  // namespace demo
