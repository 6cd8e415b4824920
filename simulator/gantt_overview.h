// A summary of every machine's time over the whole run, in a fixed number of equal stretches.
//
// The Gantt chart's bars stop at a fixed number (gantt_window.h), so a long run's chart shows its
// beginning only. The summary covers the whole run at a coarser grain: for each machine and
// stretch, the working time, the repair time and the breakdowns within it. When the run outgrows
// the stretches, neighbouring pairs merge and each stretch covers twice the time, so the memory
// stays the same however long the run; adding a bar touches the few stretches it overlaps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace simulator {

struct Stretch {
  double working = 0;
  double repair = 0;
  std::uint32_t breakdowns = 0;
};

class GanttOverview {
 public:
  GanttOverview() = default;
  // `stretches` per machine (an even number); the first stretch covers `width` units of time.
  GanttOverview(int machines, std::size_t stretches, double width = 1)
      : machines_(machines), count_(stretches), width_(width),
        stretches_(static_cast<std::size_t>(machines) * stretches) {}

  bool empty() const { return stretches_.empty(); }
  int machines() const { return machines_; }
  std::size_t count() const { return count_; }
  double width() const { return width_; }  // the time one stretch covers
  const Stretch& at(int machine, std::size_t index) const { return stretches_[row(machine) + index]; }

  void addWorking(int machine, double start, double end) { spread(machine, start, end, &Stretch::working); }
  void addRepair(int machine, double start, double end) { spread(machine, start, end, &Stretch::repair); }
  void addBreakdown(int machine, double at) {
    if (empty()) return;
    cover(at);
    stretches_[row(machine) + index(at)].breakdowns += 1;
  }

 private:
  std::size_t row(int machine) const { return static_cast<std::size_t>(machine - 1) * count_; }
  std::size_t index(double time) const {
    return std::min(count_ - 1, static_cast<std::size_t>(time / width_));
  }

  // Doubles the stretches' width until `time` lies within them.
  void cover(double time) {
    while (time >= width_ * static_cast<double>(count_)) {
      for (int m = 1; m <= machines_; ++m) {
        Stretch* s = &stretches_[row(m)];
        for (std::size_t i = 0; i < count_ / 2; ++i) {
          s[i] = Stretch{s[2 * i].working + s[2 * i + 1].working, s[2 * i].repair + s[2 * i + 1].repair,
                         s[2 * i].breakdowns + s[2 * i + 1].breakdowns};
        }
        std::fill(s + count_ / 2, s + count_, Stretch{});
      }
      width_ *= 2;
    }
  }

  void spread(int machine, double start, double end, double Stretch::*field) {
    if (empty() || !(end > start)) return;
    cover(end);
    Stretch* s = &stretches_[row(machine)];
    for (std::size_t i = index(start);; ++i) {
      const double from = std::max(start, static_cast<double>(i) * width_);
      const double to = std::min(end, static_cast<double>(i + 1) * width_);
      if (to > from) s[i].*field += to - from;
      if (to >= end || i + 1 == count_) break;
    }
  }

  int machines_ = 0;
  std::size_t count_ = 0;
  double width_ = 1;
  std::vector<Stretch> stretches_;
};

}  // namespace simulator
