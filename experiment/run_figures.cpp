#include "experiment/run_figures.h"

namespace experiment {

double RunFigures::throughput() const {
  return makespan > 0 ? static_cast<double>(parts) / makespan : simulator::RunResults::kUndefined;
}

double RunFigures::utilisation(int machine) const {
  return makespan > 0 ? workingTime[static_cast<std::size_t>(machine - 1)] / makespan
                      : simulator::RunResults::kUndefined;
}

double RunFigures::repairShare(int machine) const {
  const std::size_t m = static_cast<std::size_t>(machine - 1);
  if (!(makespan > 0)) return simulator::RunResults::kUndefined;
  return m < repairTime.size() ? repairTime[m] / makespan : 0;
}

double RunFigures::meanFlowTime() const {
  if (parts == 0) return simulator::RunResults::kUndefined;
  double total = 0;
  for (double t : totalFlowTime) total += t;
  return total / static_cast<double>(parts);
}

double RunFigures::meanFlowTime(int partType) const {
  const std::size_t k = static_cast<std::size_t>(partType - 1);
  return finished[k] ? totalFlowTime[k] / static_cast<double>(finished[k]) : 0;
}

RunFigures figuresOf(const simulator::RunResults& results) {
  RunFigures figures;
  figures.parts = results.parts;
  figures.makespan = results.makespan;
  for (const simulator::PartTypeResult& type : results.partTypes) {
    figures.finished.push_back(type.finished);
    figures.totalFlowTime.push_back(type.totalFlowTime);
  }
  for (const simulator::MachineResult& machine : results.machines) {
    figures.workingTime.push_back(machine.workingTime);
    figures.repairTime.push_back(machine.repairTime);
    figures.breakdowns.push_back(machine.breakdowns);
  }
  return figures;
}

RunFigures failedRun(std::string reason) {
  RunFigures figures;
  figures.failure = reason.empty() ? "the run failed" : std::move(reason);
  return figures;
}

}  // namespace experiment
