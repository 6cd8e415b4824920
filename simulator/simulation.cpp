#include "simulator/simulation.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <vector>

#include "simulator/event_queue.h"
#include "simulator/gantt_window.h"
#include "simulator/random_stream.h"
#include "simulator/slot_queue.h"

namespace simulator {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// A part in the cell. Slots are reused as parts leave, so memory follows the work in process.
struct PartInCell {
  std::int64_t number = 0;     // 1-based, in release order
  int type = 0;                // 0-based
  int plan = -1;               // -1 until the part has chosen
  const Step* step = nullptr;  // the step it is in or waiting for, within its plan
  double released = 0;
  double joined = 0;     // when it joined the queue it is in
  double remaining = 0;  // working time its current machine step still needs
};

struct MachineState {
  SlotQueue queue;   // slots, in (joined, number) order
  int current = -1;  // slot of the part on the machine (working or interrupted)
  bool broken = false;
  bool touched = false;            // needs a look when the instant is settled
  double workStart = 0;            // start of the current uninterrupted stretch of work
  double committedUntil = 0;       // when the committed work would be done, breakdowns aside
  double untilBreakdown = kNever;  // working time left before the next breakdown
  double rate = 0;
  RandomStream random;
  MachineState(std::uint64_t seed, int machine, int capacity)
      : queue(capacity), random(seed, static_cast<std::uint64_t>(machine)) {}
};

class CellSimulation {
 public:
  CellSimulation(const Cell& cell, const RunSettings& settings)
      : cell_(cell), settings_(settings), gantt_(settings.ganttBars),
        detail_(settings.detailBars, settings.detailRoom) {
    const int wip =
        settings.workInProcess > 0 ? settings.workInProcess : defaultWorkInProcess(cell.machines);
    parts_.resize(static_cast<std::size_t>(wip));
    for (int slot = wip - 1; slot >= 0; --slot) freeSlots_.push_back(slot);
    for (int m = 1; m <= cell.machines; ++m) {
      machines_.emplace_back(settings.seed, m, wip);
      MachineState& machine = machines_.back();
      machine.rate =
          m - 1 < static_cast<int>(cell.failureRates.size()) ? cell.failureRates[m - 1] : 0;
      if (machine.rate > 0) machine.untilBreakdown = machine.random.exponential(1 / machine.rate);
    }
    for (int k = 0; k < static_cast<int>(cell.partTypes.size()); ++k) {
      if (!cell.partTypes[k].plans.empty()) runnableTypes_.push_back(k);
    }
    if (settings.overviewStretches > 0) {
      results_.overview = GanttOverview(cell.machines, settings.overviewStretches);
    }
    results_.partTypes.resize(cell.partTypes.size());
    results_.machines.resize(static_cast<std::size_t>(cell.machines));
  }

  RunResults run() {
    if (!runnableTypes_.empty()) {
      while (released_ < settings_.parts && !freeSlots_.empty()) release(0);
    }
    settle(0);
    RunControl* control = settings_.control;
    while (!events_.empty()) {
      if (control != nullptr && control->stop.load(std::memory_order_relaxed)) {
        results_.stopped = true;
        break;
      }
      const double now = events_.nextTime();
      // Events are taken in time order: the clock never runs backwards.
      assert(now >= clock_);
      if (now >= results_.overview.next())
        results_.overview.note(now, [this](int m) { return totalOf(m); });
      clock_ = now;
      while (!events_.empty() && events_.nextTime() == now) handle(events_.pop(), now);
      settle(now);
    }
    results_.overview.finish(clock_, [this](int m) { return totalOf(m); });
    results_.ganttWholeRun = !gantt_.full();
    results_.ganttEnd = gantt_.full() ? gantt_.end() : results_.makespan;
    results_.gantt = gantt_.take();
    if (settings_.detailBars > 0) {
      results_.detail.wholeRun = !detail_.full();
      results_.detail.end = detail_.full() ? detail_.end() : results_.makespan;
      results_.detail.bars = detail_.take();
      results_.detail.inRoom = detail_.inRoom();
    }
    return std::move(results_);
  }

 private:
  MachineState& machine(int number) { return machines_[number - 1]; }

  void release(double now) {
    const int slot = freeSlots_.back();
    freeSlots_.pop_back();
    PartInCell& part = parts_[slot];
    part.number = ++released_;
    part.type = runnableTypes_[nextType_];  // the types in turn, counted rather than divided out
    if (++nextType_ == static_cast<int>(runnableTypes_.size())) nextType_ = 0;
    part.plan = -1;
    part.step = nullptr;
    part.released = now;
    moved_.push_back(slot);
  }

  void handle(const Event& event, double now) {
    ++results_.events;
    switch (event.kind) {
      case EventKind::StepEnd:
        stepEnded(event.target, now);
        break;
      case EventKind::Breakdown:
        brokeDown(event.target, now);
        break;
      case EventKind::RepairEnd:
        repaired(event.target, now);
        break;
    }
  }

  void stepEnded(int slot, double now) {
    PartInCell& part = parts_[slot];
    const Step& step = *part.step;
    if (step.machine != 0) {
      MachineState& m = machine(step.machine);
      MachineResult& result = results_.machines[step.machine - 1];
      result.workingTime += part.remaining;
      result.stepsDone += 1;
      m.untilBreakdown -= part.remaining;
      m.current = -1;
      touch(step.machine);
      chart(GanttSegment{step.machine, part.type + 1, m.workStart, now}, now);
    }
    // Every plan ends with the exit step, so the part has a next step until it leaves.
    if (step.state != kExitState) {
      ++part.step;
      moved_.push_back(slot);
      return;
    }
    leave(slot, now);
  }

  void leave(int slot, double now) {
    const PartInCell& part = parts_[slot];
    const double flow = now - part.released;
    PartTypeResult& type = results_.partTypes[part.type];
    type.finished += 1;
    type.totalFlowTime += flow;
    type.maxFlowTime = std::max(type.maxFlowTime, flow);
    results_.parts += 1;
    results_.makespan = now;
    if (settings_.partLeft) settings_.partLeft(part.number, part.type + 1, part.released, now);
    if (RunControl* control = settings_.control) {
      control->finished.store(results_.parts, std::memory_order_relaxed);
      control->time.store(now, std::memory_order_relaxed);
    }
    if (settings_.progress && settings_.progressEvery > 0 &&
        results_.parts % settings_.progressEvery == 0) {
      settings_.progress(results_.parts, now);
    }
    freeSlots_.push_back(slot);
    if (released_ < settings_.parts) release(now);
  }

  void brokeDown(int number, double now) {
    MachineState& m = machine(number);
    MachineResult& result = results_.machines[number - 1];
    // A machine breaks down only while it works, and before its step's end.
    assert(m.current >= 0 && !m.broken && m.untilBreakdown < parts_[m.current].remaining);
    PartInCell& part = parts_[m.current];
    part.remaining -= m.untilBreakdown;
    result.workingTime += m.untilBreakdown;
    result.breakdowns += 1;
    chart(GanttSegment{number, part.type + 1, m.workStart, now}, now);
    const double repair = m.random.exponential(settings_.meanRepairTime);
    result.repairTime += repair;
    m.committedUntil += repair;
    m.broken = true;
    chart(GanttSegment{number, 0, now, now + repair}, now);
    events_.push(Event{now + repair, EventKind::RepairEnd, number});
  }

  void repaired(int number, double now) {
    MachineState& m = machine(number);
    m.broken = false;
    m.untilBreakdown = m.random.exponential(1 / m.rate);
    work(number, now);
  }

  // Starts or resumes the part on the machine; its next event is the end of the step or a
  // breakdown, whichever comes first in working time.
  void work(int number, double now) {
    MachineState& m = machine(number);
    assert(m.current >= 0 && !m.broken);
    const PartInCell& part = parts_[m.current];
    m.workStart = now;
    if (m.untilBreakdown < part.remaining) {
      events_.push(Event{now + m.untilBreakdown, EventKind::Breakdown, number});
    } else {
      events_.push(Event{now + part.remaining, EventKind::StepEnd, m.current});
    }
  }

  int choosePlan(const PartInCell& part, double now) const {
    const PartType& type = cell_.partTypes[part.type];
    int best = 0;
    double bestStart = kNever;
    for (int p = 0; p < static_cast<int>(type.plans.size()); ++p) {
      const int first = type.plans[p].steps.front().machine;
      const double start = first == 0 ? now : std::max(now, machines_[first - 1].committedUntil);
      if (start < bestStart) {
        bestStart = start;
        best = p;
      }
    }
    return best;
  }

  void enterStep(int slot, double now) {
    PartInCell& part = parts_[slot];
    if (part.plan < 0) {
      part.plan = choosePlan(part, now);
      part.step = cell_.partTypes[part.type].plans[part.plan].steps.data();
    }
    const Step& step = *part.step;
    if (step.machine == 0) {
      events_.push(Event{now + step.time, EventKind::StepEnd, slot});
      return;
    }
    MachineState& m = machine(step.machine);
    part.joined = now;
    part.remaining = step.time;
    m.queue.insert(slot, [&](int ahead) {
      return parts_[ahead].joined < now || parts_[ahead].number < part.number;
    });
    m.committedUntil = std::max(m.committedUntil, now) + step.time;
    touch(step.machine);
  }

  // The machines' running totals, for the whole run's summary.
  Stretch totalOf(int machine) const {
    const MachineResult& result = results_.machines[machine - 1];
    return Stretch{result.workingTime, result.repairTime, result.breakdowns};
  }

  void chart(const GanttSegment& bar, double now) {
    gantt_.add(bar, now);
    if (settings_.detailBars > 0) detail_.add(bar, now);
  }

  void touch(int number) {
    MachineState& m = machine(number);
    if (m.touched) return;
    m.touched = true;
    touched_.push_back(number);
  }

  // Settles an instant: moves the parts whose step ended, then lets idle machines take work.
  void settle(double now) {
    if (moved_.size() > 1) {
      std::sort(moved_.begin(), moved_.end(),
                [this](int a, int b) { return parts_[a].number < parts_[b].number; });
    }
    for (int slot : moved_) enterStep(slot, now);
    moved_.clear();
    for (int number : touched_) {
      MachineState& m = machine(number);
      m.touched = false;
      if (m.current >= 0 || m.broken || m.queue.empty()) continue;
      m.current = m.queue.front();
      m.queue.popFront();
      work(number, now);
    }
    touched_.clear();
  }

  const Cell& cell_;
  const RunSettings& settings_;
  std::vector<PartInCell> parts_;
  std::vector<int> freeSlots_;
  std::vector<MachineState> machines_;
  std::vector<int> moved_;
  std::vector<int> touched_;
  EventQueue events_;
  GanttWindow gantt_;
  GanttWindow detail_;
  std::int64_t released_ = 0;
  double clock_ = 0;                // the instant last handled
  std::vector<int> runnableTypes_;  // 0-based types that have a plan, in order
  int nextType_ = 0;                // index into runnableTypes_ of the next part's type
  RunResults results_;
};

}  // namespace

RunResults simulate(const Cell& cell, const RunSettings& settings) {
  return CellSimulation(cell, settings).run();
}

}  // namespace simulator
