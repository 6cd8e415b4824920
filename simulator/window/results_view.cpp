/*
 * Turns a run's description and results into the texts and numbers to be shown. Small helpers pair
 * each text with its value, and resultsView uses them to fill the heading, figures, notes and two
 * tables in one pass, keeping no state between calls. Part types and machines are numbered from 1
 * here, while the result vectors are indexed from 0.
 */
#include "simulator/window/results_view.h"

#include <algorithm>
#include <cmath>

#include "simulator/input_files.h"
#include "simulator/number_text.h"
#include "simulator/run_preparation.h"

namespace simulator {

namespace {

ShownNumber number(double value, int decimals = 3) {
  return {readableText(value, decimals), value};
}
ShownNumber count(std::int64_t value) {
  return {std::to_string(value), static_cast<double>(value)};
}
// The NaN marks the cell as having no figure behind its text, so a blank cell made from "" carries
// NaN too.
ShownNumber remark(const std::string& text) { return {text, std::nan("")}; }

// Only the text is scaled by 100: for 0.25 it reads as 25 percent while the value stays 0.25. NaN
// is caught first and becomes a remark.
ShownNumber percent(double fraction) {
  if (std::isnan(fraction)) return remark("undefined");
  return {readableText(fraction * 100, 1) + " %", fraction};
}

bool leftOut(const RunDescription& run, int type) {
  return std::find(run.partTypesLeftOut.begin(), run.partTypesLeftOut.end(), type) !=
         run.partTypesLeftOut.end();
}

}  // namespace

// `seconds` is the computing time and appears only in the heading; the makespan and flow times
// come from `results`.
ResultsView resultsView(const RunDescription& run, const RunResults& results, double seconds) {
  ResultsView view;
  view.heading = (results.stopped ? "Stopped after " + std::to_string(results.parts) + " of " +
                                        std::to_string(run.parts) + " parts"
                                  : "Finished: " + std::to_string(results.parts) + " parts") +
                 " (simulated in " + readableText(seconds, 3) + " s)";
  view.figures = {
      {"Makespan", number(results.makespan)},
      {"Parts finished", count(results.parts)},
      {"Throughput (parts per unit of time)", number(results.throughput(), 6)},
  };
  if (!run.machinesWithoutRate.empty()) {
    const bool one = run.machinesWithoutRate.size() == 1;
    view.notes.push_back(std::string(one ? "Machine " : "Machines ") +
                         listedNumbers(run.machinesWithoutRate) +
                         " had no failure rate and never broke down.");
  }
  for (int type : run.partTypesLeftOut) {
    view.notes.push_back("Part type " + std::to_string(type) + " has no steps (" +
                         processPlanFileName(type) +
                         " is empty) and was left out; the other part types ran.");
  }
  if (results.stopped) {
    view.notes.push_back(
        "The run was stopped: the figures are those of the parts finished until then.");
  }

  view.partTypes.header = {"Part type", "Finished", "Mean flow time", "Max flow time"};
  for (std::size_t k = 0; k < results.partTypes.size(); ++k) {
    const int type = static_cast<int>(k) + 1;
    const PartTypeResult& result = results.partTypes[k];
    // A type left out still gets its row, so row k remains part type k + 1. The row is padded with
    // blank remarks to the header's four cells.
    if (leftOut(run, type)) {
      view.partTypes.rows.push_back(
          {count(type), remark("left out: no steps"), remark(""), remark("")});
      continue;
    }
    // With a part-type file the first cell names the part: "1 = part 2 Bushing".
    const ShownNumber label = {partTypeLabel(run, type), static_cast<double>(type)};
    view.partTypes.rows.push_back({label, count(result.finished),
                                   number(result.meanFlowTime()), number(result.maxFlowTime)});
  }

  view.machines.header = {"Machine",     "Failure rate", "Steps",      "Working time",
                          "Utilisation", "Breakdowns",   "Repair time"};
  // Each pass adds one table row and one entry to both chart vectors, so index i means machine i +
  // 1 in all three.
  for (std::size_t i = 0; i < results.machines.size(); ++i) {
    const int machine = static_cast<int>(i) + 1;
    const MachineResult& result = results.machines[i];
    const bool noRate = std::find(run.machinesWithoutRate.begin(), run.machinesWithoutRate.end(),
                                  machine) != run.machinesWithoutRate.end();
    // The rate list may be shorter than the machine list; a machine beyond its end gets 0.
    const double rate = i < run.failureRates.size() ? run.failureRates[i] : 0;
    const double utilisation = results.utilisation(machine);
    view.machines.rows.push_back(
        {count(machine), noRate ? remark("none") : ShownNumber{exactText(rate), rate},
         count(result.stepsDone), number(result.workingTime), percent(utilisation),
         count(result.breakdowns), number(result.repairTime)});
    // The bar chart gets 0 for an undefined utilisation, while the table cell above says
    // "undefined".
    view.utilisation.push_back(std::isnan(utilisation) ? 0 : utilisation);
    // A makespan of 0 would make this a division by zero, so the share is then 0. Repair time 5 in
    // a makespan of 50 gives 0.1.
    view.repairShare.push_back(results.makespan > 0 ? result.repairTime / results.makespan : 0);
  }
  return view;
}

}  // namespace simulator
