// The numbers packed into the plant database's keys.
//
// PROCESS_PLAN_ID = hundreds x 100 + plan number. In PROCESS_PLAN_STEP the hundreds are the part
// number; in the run table FINAL they are the part type's 1-based index in the chosen
// combination. A part has at most 100 plans, numbered 0 to 99.
#pragma once

#include <cstdint>

namespace keys {

// The hundreds of a process plan id: the value divided by 100, rounded down.
constexpr int16_t hundreds(int16_t processPlanId) {
  const int v = processPlanId;
  return static_cast<int16_t>(v >= 0 ? v / 100 : -((-v + 99) / 100));
}

// The plan number: the remainder of the whole-number division by 100.
constexpr int16_t planNumber(int16_t processPlanId) {
  return static_cast<int16_t>(processPlanId % 100);
}

// The run table key of a step copied for the part type at `combinationIndex`.
constexpr int16_t runTableKey(int16_t combinationIndex, int16_t stepProcessPlanId) {
  return static_cast<int16_t>(combinationIndex * 100 + planNumber(stepProcessPlanId));
}

// The simulator's mask of machine m: 2 to the power m - 1 (machine 1 gives 1, 10 gives 512).
// Only machines 1 to 15 have a mask that fits the 16-bit whole numbers; others give 0, and
// callers refuse them before asking.
constexpr int16_t machineMask(int16_t machine) {
  return machine >= 1 && machine <= 15 ? static_cast<int16_t>(1 << (machine - 1)) : int16_t{0};
}

}  // namespace keys
