// The simulation's event queue, ordered by time.
//
// Two parts: a lane of events pushed in time order, and a binary heap for the rest. Many
// events arrive in order (every exit transition takes the same time, so those come due in the
// order they were pushed); the lane takes them at constant cost and keeps the heap small.
// Events at one instant are taken out together by the simulation, which settles them in an
// order of its own, so neither part needs a tie rule beyond the time.
#pragma once

#include <algorithm>
#include <cstddef>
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
  bool empty() const { return laneSize_ == 0 && heap_.empty(); }

  double nextTime() const {
    if (laneSize_ == 0) return heap_.front().time;
    if (heap_.empty()) return lane_[laneHead_].time;
    return std::min(lane_[laneHead_].time, heap_.front().time);
  }

  void push(const Event& event) {
    if (laneSize_ == 0 || event.time >= laneBack().time) {
      pushLane(event);
      return;
    }
    heap_.push_back(event);
    std::push_heap(heap_.begin(), heap_.end(), Later{});
  }

  Event pop() {
    if (laneSize_ != 0 && (heap_.empty() || lane_[laneHead_].time <= heap_.front().time)) {
      const Event event = lane_[laneHead_];
      laneHead_ = laneHead_ + 1 == lane_.size() ? 0 : laneHead_ + 1;
      --laneSize_;
      return event;
    }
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

  std::size_t laneIndex(std::size_t offset) const {
    const std::size_t at = laneHead_ + offset;
    return at < lane_.size() ? at : at - lane_.size();
  }
  const Event& laneBack() const { return lane_[laneIndex(laneSize_ - 1)]; }

  void pushLane(const Event& event) {
    if (laneSize_ == lane_.size()) {
      // Grows by doubling, unrolling the ring. The lane never holds more than the events
      // pending at once, so this happens only early in a run.
      std::vector<Event> larger;
      larger.reserve(lane_.empty() ? 64 : 2 * lane_.size());
      for (std::size_t i = 0; i < laneSize_; ++i) larger.push_back(lane_[laneIndex(i)]);
      larger.resize(larger.capacity());
      lane_ = std::move(larger);
      laneHead_ = 0;
    }
    lane_[laneIndex(laneSize_)] = event;
    ++laneSize_;
  }

  std::vector<Event> lane_;  // a ring: laneSize_ events from laneHead_, in time order
  std::size_t laneHead_ = 0;
  std::size_t laneSize_ = 0;
  std::vector<Event> heap_;
};

}  // namespace simulator
