// The text report: the figures of a run laid out in columns for reading.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "simulator/input_files.h"
#include "simulator/number_text.h"
#include "simulator/reports.h"
#include "simulator/run_preparation.h"

namespace simulator {

namespace {

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string percent(double fraction) {
  if (std::isnan(fraction)) return "undefined";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f%%", fraction * 100);
  return buffer;
}

}  // namespace

std::string textReport(const RunDescription& run, const RunResults& results) {
  std::ostringstream out;
  out << "Plant simulation results\n\n";
  out << "Run: " << run.partTypes << " part type" << (run.partTypes == 1 ? "" : "s")
      << ", machines 1 to " << run.machines << ", " << run.parts << " parts\n";
  out << "Release: at most " << run.workInProcess << " parts in the cell at once\n";
  out << "Repairs: exponentially distributed, mean " << readableText(run.meanRepairTime) << "\n";
  out << "Random seed: " << run.seed << "\n";
  if (!run.partTypeParts.empty()) {
    out << "Part types:";
    for (int k = 1; k <= run.partTypes; ++k) out << (k > 1 ? ", " : " ") << partTypeLabel(run, k);
    out << "\n";
  }
  if (!run.machinesWithoutRate.empty()) {
    const bool one = run.machinesWithoutRate.size() == 1;
    out << "No failure rate: machine" << (one ? " " : "s ")
        << listedNumbers(run.machinesWithoutRate) << (one ? " was" : " were")
        << " given none and never broke down\n";
  }
  for (int type : run.partTypesLeftOut) {
    out << "Left out: part type " << type << " has no steps (" << processPlanFileName(type)
        << " is empty); the other part types ran\n";
  }
  if (results.stopped) {
    out << "Stopped: the run was stopped after " << results.parts << " of " << run.parts
        << " parts; the figures are those of the parts finished until then\n";
  }
  out << "\n";

  out << padded("Makespan", 24) << readableText(results.makespan) << "\n";
  out << padded("Parts finished", 24) << results.parts << "\n";
  out << padded("Throughput", 24) << readableText(results.throughput(), 6)
      << " parts per unit of time\n\n";

  std::size_t typeWidth = 11;
  for (int k = 1; k <= run.partTypes; ++k)
    typeWidth = std::max(typeWidth, partTypeLabel(run, k).size() + 2);
  out << padded("Part type", typeWidth) << padded("finished", 12) << padded("mean flow time", 18)
      << "max flow time\n";
  for (std::size_t k = 0; k < results.partTypes.size(); ++k) {
    const PartTypeResult& type = results.partTypes[k];
    if (std::find(run.partTypesLeftOut.begin(), run.partTypesLeftOut.end(),
                  static_cast<int>(k) + 1) != run.partTypesLeftOut.end()) {
      out << padded(std::to_string(k + 1), typeWidth) << "left out: no steps\n";
      continue;
    }
    const std::string label = run.partTypeParts.empty()
                                  ? std::to_string(k + 1)
                                  : partTypeLabel(run, static_cast<int>(k) + 1);
    out << padded(label, typeWidth) << padded(std::to_string(type.finished), 12)
        << padded(readableText(type.meanFlowTime()), 18) << readableText(type.maxFlowTime) << "\n";
  }
  out << "\n";

  out << padded("Machine", 9) << padded("failure rate", 14) << padded("steps", 10)
      << padded("working time", 15) << padded("utilisation", 13) << padded("breakdowns", 12)
      << "repair time\n";
  for (std::size_t i = 0; i < results.machines.size(); ++i) {
    const MachineResult& machine = results.machines[i];
    const double rate = i < run.failureRates.size() ? run.failureRates[i] : 0;
    out << padded(std::to_string(i + 1), 9) << padded(exactText(rate), 14)
        << padded(std::to_string(machine.stepsDone), 10)
        << padded(readableText(machine.workingTime), 15)
        << padded(percent(results.utilisation(static_cast<int>(i) + 1)), 13)
        << padded(std::to_string(machine.breakdowns), 12) << readableText(machine.repairTime)
        << "\n";
  }
  out << "\nGantt chart (plantgantt.svg): time 0 to " << readableText(results.ganttEnd)
      << (results.ganttWholeRun ? ", the whole run\n" : ", the beginning of the run\n");
  return out.str();
}

}  // namespace simulator
