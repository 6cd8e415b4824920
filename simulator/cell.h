// What one run simulates: the machines of the cell and the routes of each part type.
#pragma once

#include <cstdint>
#include <vector>

namespace simulator {

inline constexpr int kEntryState = 10;  // where every part begins, before the first step of a plan
inline constexpr int kExitState = 99;   // where every plan ends

// One transition of a plan: the part moves into `state`, which takes `time`. A step state needs
// its machine for that time; the exit state 99 needs no machine (machine 0): the part is on its
// way out of the cell.
struct Step {
  int state;    // 11..98 for a step, 99 for the exit
  int machine;  // 1..machines, or 0 for none
  double time;  // >= 0
};

// A route from the entry state 10 to the exit state 99; its last step is the exit.
struct Plan {
  std::vector<Step> steps;
};

// The alternative plans of one part type, in the order of its process-plan file.
struct PartType {
  std::vector<Plan> plans;
};

struct Cell {
  int machines = 0;                  // machines are numbered 1..machines
  std::vector<double> failureRates;  // index i-1 for machine i: breakdowns per unit of working time
  std::vector<PartType> partTypes;   // index k-1 for part type k
};

}  // namespace simulator
