// The discrete-event simulation of a cell.
//
// The model, in the shape of a process-interaction simulation: a clock and an event queue;
// parts that move through the states of their plan; machines that work one part at a time and
// keep a first-come queue; breakdowns that interrupt a machine while it works.
//
// - Release: at most `workInProcess` parts are in the cell at once (a part counts until it
//   reaches the exit state). At time 0 the first ones
//   are released; whenever a part leaves, the next one is released at that instant. Parts are
//   numbered in release order and take the part types in turn 1, 2, ..., NTYPES, 1, ...
// - Plan choice: a released part takes the plan whose first machine can start it soonest, by
//   the work already committed to that machine (its current step, its queue and a repair under
//   way; breakdowns yet to come are unknown); a tie goes to the plan listed first.
// - Steps: a step state holds its machine for the transition time into it; the transition
//   into the exit state needs no machine. Queues are served first come, first served; parts
//   that join a queue at the same instant are served in part-number order.
// - Instants: everything that happens at one instant is settled before any machine takes its
//   next part: parts whose step ended move on, in part-number order (freshly released parts
//   have the highest numbers, so they choose their plans last), then every idle machine takes
//   the head of its queue. A zero-time step ends at the same instant and is settled in a
//   further round. The result thus never depends on the order in which simultaneous events
//   happen to be stored.
// - Part types without a plan (a part type without steps) are left out: parts take the other
//   types in turn.
// - Breakdowns: machine i breaks down after an exponentially distributed amount of working
//   time with rate RATEi (idle machines do not wear). The interrupted step waits, with its
//   machine, for the repair and then resumes where it stopped. Repair times are exponentially
//   distributed with mean `meanRepairTime`. Each machine draws from its own random stream, so
//   one machine's breakdowns do not shift another's.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "simulator/cell.h"
#include "simulator/run_control.h"
#include "simulator/run_results.h"

namespace simulator {

inline constexpr std::uint64_t kDefaultSeed = 20240601;
inline constexpr double kDefaultMeanRepairTime = 10;
inline constexpr std::size_t kDefaultGanttBars = 2000;

// Two parts per machine: enough that a machine rarely waits while another part is on its way
// out of the cell, few enough that queues stay short.
inline int defaultWorkInProcess(int machines) { return 2 * (machines > 0 ? machines : 1); }

struct RunSettings {
  std::int64_t parts = 0;
  std::uint64_t seed = kDefaultSeed;
  int workInProcess = 0;  // 0: defaultWorkInProcess(Cell::machines)
  double meanRepairTime = kDefaultMeanRepairTime;
  std::size_t ganttBars = kDefaultGanttBars;  // the chart stops taking new bars beyond this
  // A second, larger chart for a watcher that draws it (0: none), in RunResults::detail.
  std::size_t detailBars = 0;
  // Where that chart's bars go, as far as it holds them, instead of RunResults::detail.bars: a
  // watcher in another process maps this memory too, and reads them there (see GanttBars).
  std::span<GanttSegment> detailRoom;
  // Stretches per machine of the whole run's summary (0: none; see gantt_overview.h).
  std::size_t overviewStretches = 0;
  // Called after every `progressEvery` finished parts (0: never).
  std::int64_t progressEvery = 0;
  std::function<void(std::int64_t finished, double time)> progress;
  // Progress for a watcher on another thread, and its stop request (nullptr: none). A stopped
  // run ends at the instant it sees the request, with the results of the parts finished so far.
  RunControl* control = nullptr;
  // Called for every part that leaves the cell (tests compare single parts).
  std::function<void(std::int64_t part, int partType, double released, double left)> partLeft;
};

// A cell without a part type that has a plan simulates nothing. The function keeps no state of
// its own: runs on other threads, each with its own settings, do not meet.
// REQUIRES: the cell passed the input checks: every plan ends with the exit step, every
// machine number is within 1..machines, every time is >= 0.
RunResults simulate(const Cell& cell, const RunSettings& settings);

}  // namespace simulator
