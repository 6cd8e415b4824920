// The simulation's event queue: a binary heap ordered by time. Events at one instant are taken
// out together by the simulation, which settles them in an order of its own, so the heap needs
// no tie rule beyond the time.
#pragma once

#include <algorithm>
#include <vector>

namespace simulator {

enum class EventKind : unsigned char {
  StepEnd,    // target: the part's slot; its current step's time has run out
  Breakdown,  // target: the machine (1-based)
  RepairEnd,  // target: the machine (1-based)
};

struct Event {
  double time;
  EventKind kind;
  int target;
};

class EventQueue {
 public:
  bool empty() const { return heap_.empty(); }
  double nextTime() const { return heap_.front().time; }
  void push(const Event& event) {
    heap_.push_back(event);
    std::push_heap(heap_.begin(), heap_.end(), Later{});
  }
  Event pop() {
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    const Event event = heap_.back();
    heap_.pop_back();
    return event;
  }

 private:
  // A function object rather than a function pointer, so that the comparison is inlined.
  struct Later {
    bool operator()(const Event& a, const Event& b) const { return a.time > b.time; }
  };
  std::vector<Event> heap_;
};

}  // namespace simulator
