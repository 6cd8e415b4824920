// A summary of every machine's time over the whole run, in a fixed number of equal stretches.
//
// The Gantt chart's bars stop at a fixed number (gantt_window.h), so a long run's chart shows
// its beginning only. The summary covers the whole run at a coarser grain: for each machine and
// stretch, the working time, the repair time and the breakdowns within it.
//
// It costs the simulation one comparison per instant: when the clock passes the end of a
// stretch, the machines' running totals are noted, and a stretch's figures are the difference
// of the totals at its two ends. A step counts where it ends and a repair where it begins,
// which is exact for the summary as a whole and, for one stretch, off by at most a step or a
// repair at either end: the summary is for stretches that are long against them. When the run
// outgrows the stretches, every second note is dropped and each stretch covers twice the time,
// so the memory stays the same however long the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace simulator {

struct Stretch {
  double working = 0;
  double repair = 0;
  std::int64_t breakdowns = 0;
};

class GanttOverview {
 public:
  GanttOverview() = default;
  // `stretches` per machine (made even); the first stretch covers `width` units of time.
  GanttOverview(int machines, std::size_t stretches, double width = 1)
      : machines_(machines),
        count_(stretches + stretches % 2),
        width_(width),
        next_(width),
        marks_(static_cast<std::size_t>(machines) * (count_ + 1)) {}

  // The summary's whole state, to hand it to another process of this program and build it again
  // there unchanged.
  struct State {
    int machines;
    std::size_t count;
    double width;
    double next;
    std::size_t noted;
    std::vector<Stretch> marks;
  };
  explicit GanttOverview(State state)
      : machines_(state.machines),
        count_(state.count),
        width_(state.width),
        next_(state.next),
        noted_(state.noted),
        marks_(std::move(state.marks)) {}
  // The rest of the state, as State has it.
  std::size_t noted() const { return noted_; }
  const std::vector<Stretch>& marks() const { return marks_; }

  bool empty() const { return marks_.empty(); }
  int machines() const { return machines_; }
  std::size_t count() const { return count_; }
  double width() const { return width_; }  // the time one stretch covers
  // Stretches from the last one noted on are empty.
  Stretch at(int machine, std::size_t index) const {
    if (index + 1 >= noted_) return {};
    const Stretch& from = mark(index, machine);
    const Stretch& to = mark(index + 1, machine);
    return {to.working - from.working, to.repair - from.repair, to.breakdowns - from.breakdowns};
  }

  // The next moment at which the simulation must call note(); never when the summary is off.
  double next() const { return next_; }

  // Notes the running totals (`totalOf(machine)` gives a Stretch of them) at every stretch end
  // up to `now`.
  template <class TotalOf>
  void note(double now, TotalOf totalOf) {
    while (now >= next_) {
      if (noted_ == count_ + 1) {
        halve();
        next_ = static_cast<double>(noted_) * width_;
        continue;
      }
      for (int m = 1; m <= machines_; ++m) mark(noted_, m) = totalOf(m);
      ++noted_;
      next_ = static_cast<double>(noted_) * width_;
    }
  }

  // Closes the summary at the run's end: the open stretch takes the final totals.
  template <class TotalOf>
  void finish(double end, TotalOf totalOf) {
    if (empty()) return;
    note(end, totalOf);
    if (noted_ == count_ + 1) halve();
    for (int m = 1; m <= machines_; ++m) mark(noted_, m) = totalOf(m);
    ++noted_;
    next_ = kNever;
  }

 private:
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  Stretch& mark(std::size_t index, int machine) {
    return marks_[index * static_cast<std::size_t>(machines_) +
                  static_cast<std::size_t>(machine - 1)];
  }
  const Stretch& mark(std::size_t index, int machine) const {
    return marks_[index * static_cast<std::size_t>(machines_) +
                  static_cast<std::size_t>(machine - 1)];
  }

  // Keeps every second note: the stretches become twice as long.
  void halve() {
    for (std::size_t i = 1; 2 * i < noted_; ++i) {
      for (int m = 1; m <= machines_; ++m) mark(i, m) = mark(2 * i, m);
    }
    noted_ = (noted_ + 1) / 2;
    width_ *= 2;
  }

  int machines_ = 0;
  std::size_t count_ = 0;
  double width_ = 1;
  double next_ = kNever;
  std::size_t noted_ = 1;  // notes taken; the first, at time 0, is all zeros
  std::vector<Stretch> marks_;
};

}  // namespace simulator
