// Disk failures acted out for tests; see io_fault.h.
#include "journal/io_fault.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>

namespace jet {

namespace {

// Failures still to come for each step, indexed by the IoStep value; zero or less lets the step
// succeed.
std::atomic<int> failures[kIoSteps];
std::atomic<int> reached[kIoSteps];
std::atomic<int> crash_at[kIoSteps];

// Reads OSTREVAN_IO_FAULTS_FOR_TEST (see io_fault.h) once.
void ReadEnvironmentOnce() {
  // The static's initializer runs once even when threads race here, so counts set after the first
  // IoFails are not overwritten.
  static const bool read = [] {
    const char* text = std::getenv("OSTREVAN_IO_FAULTS_FOR_TEST");
    if (text == nullptr) return true;
    std::string_view rest(text);
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      const size_t first = item.find(':');
      const size_t second = item.rfind(':');
      // In "fail:journal-sync:2" the colons are at 4 and 17, which leaves a 12-character name; an
      // item without two colons is skipped.
      if (first == std::string_view::npos || second == first) continue;
      const std::string_view kind = item.substr(0, first);
      const std::string_view name = item.substr(first + 1, second - first - 1);
      const int count = std::atoi(std::string(item.substr(second + 1)).c_str());
      for (int step = 0; step < kIoSteps; ++step) {
        if (name != kIoStepNames[step]) continue;
        if (kind == "fail") failures[step] = count;
        if (kind == "crash") crash_at[step] = count;
      }
    }
    return true;
  }();
  (void)read;
}

}  // namespace

void FailIoForTest(IoStep step, int times) { failures[static_cast<int>(step)] = times; }

void CrashAtForTest(IoStep step, int nth) { crash_at[static_cast<int>(step)] = nth; }

bool IoFails(IoStep step) {
  ReadEnvironmentOnce();
  const int n = reached[static_cast<int>(step)].fetch_add(1, std::memory_order_relaxed) + 1;
  // Counting starts at 1, so a crash_at of 0 lets the process run on.
  if (n == crash_at[static_cast<int>(step)].load(std::memory_order_relaxed)) {
    // Ends without destructors or exit handlers, as a crash would.
    std::_Exit(kCrashedForTest);
  }
  std::atomic<int>& left = failures[static_cast<int>(step)];
  if (left.load(std::memory_order_relaxed) <= 0) return false;
  // The old value decides: if two threads pass the check above with 1 left, one gets 1 and fails,
  // the other gets 0 and goes on.
  return left.fetch_sub(1) > 0;
}

int IoReachedForTest(IoStep step) { return reached[static_cast<int>(step)].load(); }

}  // namespace jet
