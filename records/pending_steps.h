// PendingSteps: the process plan steps entered for a new part, waiting for DONE.
//
// Each step is converted from the four entry boxes when it is taken: all four texts must be
// 16-bit whole numbers (blanks around ignored, a fraction rounded, a half to the even
// neighbour). A step with a box that does not convert is not taken, and the refusal names the
// box. A part takes at most kCapacity steps in one entry; a further step is refused.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "base/outcome.h"

// The four entry boxes' texts, as typed.
struct StepTexts {
  QString processPlanId;
  QString operation;
  QString machine;
  QString machineTime;
};

struct Step {
  int16_t processPlanId = 0;
  int16_t operation = 0;
  int16_t machine = 0;
  int16_t machineTime = 0;
  bool operator==(const Step&) const = default;
};

class PendingSteps {
 public:
  static constexpr int kCapacity = 10;

  // Takes one step, or fails with why not (nothing is taken then).
  Outcome<> add(const StepTexts& texts);

  void clear() { steps_.clear(); }
  // Forgets the first `n` steps (those already written).
  void dropFirst(int n);

  int count() const { return static_cast<int>(steps_.size()); }
  bool empty() const { return steps_.empty(); }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};
