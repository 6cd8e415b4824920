// Disk failures acted out for tests; see io_fault.h.
#include "io_fault.h"

#include <atomic>

namespace jet {

namespace {

std::atomic<int> failures[3];

}  // namespace

void FailIoForTest(IoStep step, int times) { failures[static_cast<int>(step)] = times; }

bool IoFails(IoStep step) {
  std::atomic<int>& left = failures[static_cast<int>(step)];
  if (left.load(std::memory_order_relaxed) <= 0) return false;
  return left.fetch_sub(1) > 0;
}

}  // namespace jet
