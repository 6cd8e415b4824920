// Collects the Gantt chart's bars up to a fixed number, so that its memory does not grow with
// the run. Once the number is reached at some instant, the chart ends there: bars already under
// way at that instant are still taken (at most a few per machine), later ones are not.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "simulator/prefaulted_memory.h"
#include "simulator/run_results.h"

namespace simulator {

class GanttWindow {
 public:
  // The room is reserved at once and never moved. A large chart's room is made ready ahead of
  // the run (prefaulted_memory.h), since it fills within the run's first moments. Given `room`,
  // the bars go there instead, as far as it holds them, and the vector takes the rest.
  explicit GanttWindow(std::size_t capacity, std::span<GanttSegment> room = {})
      : capacity_(capacity), room_(room) {
    if (!room_.empty()) {
      ready_.emplace(room_.data(), room_.size_bytes());
      return;
    }
    if (capacity > 0) bars_.reserve(capacity + 64);
    ready_.emplace(bars_.data(), bars_.capacity() * sizeof(GanttSegment));
  }

  // `now` is the simulation time at which the bar is reported (its end, or its start for a
  // repair whose end is already known).
  void add(const GanttSegment& bar, double now) {
    if (bar.start >= end_) return;
    if (inRoom_ < room_.size()) {
      room_[inRoom_++] = bar;
    } else {
      bars_.push_back(bar);
    }
    if (inRoom_ + bars_.size() >= capacity_ && end_ == kOpen) end_ = now;
  }

  bool full() const { return end_ != kOpen; }
  double end() const { return end_; }
  // The bars in the room given, which come first.
  std::size_t inRoom() const { return inRoom_; }
  // The bars beyond the room given (all of them without one).
  std::vector<GanttSegment> take() { return std::move(bars_); }

 private:
  static constexpr double kOpen = std::numeric_limits<double>::infinity();
  std::size_t capacity_;
  double end_ = kOpen;
  std::span<GanttSegment> room_;
  std::size_t inRoom_ = 0;
  std::vector<GanttSegment> bars_;
  std::optional<PrefaultedMemory> ready_;  // last: done before the bars' room goes
};

}  // namespace simulator
