// The event queue gives events back in time order, however pushes into its lane and its heap
// interleave, also while the lane's ring wraps round and grows.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "simulator/event_queue.h"

namespace simulator {
namespace {

TEST(PlantEventQueue, GivesEventsBackInTimeOrder) {
  std::mt19937 random(7);
  EventQueue queue;
  std::multiset<double> pending;
  double now = 0;
  int target = 0;
  // Phases of mostly in-order pushes (the lane), mostly out-of-order ones (the heap), and a
  // backlog of a few thousand events, so that the lane wraps and then grows.
  for (int round = 0; round < 20000; ++round) {
    const int pushes = round % 5000 < 3000 ? 2 : 1;
    for (int p = 0; p < pushes; ++p) {
      const double delay = round % 3 == 0 ? std::uniform_int_distribution<int>(0, 30)(random) : 10;
      queue.push(Event{now + delay, EventKind::StepEnd, target++});
      pending.insert(now + delay);
    }
    if (round % 5000 >= 3000 || round % 2 == 0) {
      ASSERT_FALSE(queue.empty());
      const double next = queue.nextTime();
      const Event event = queue.pop();
      ASSERT_EQ(event.time, next);
      ASSERT_EQ(event.time, *pending.begin()) << "round " << round;
      pending.erase(pending.begin());
      now = event.time;
    }
  }
  while (!queue.empty()) {
    ASSERT_EQ(queue.pop().time, *pending.begin());
    pending.erase(pending.begin());
  }
  EXPECT_TRUE(pending.empty());
}

}  // namespace
}  // namespace simulator
