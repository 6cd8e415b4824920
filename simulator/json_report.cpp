// The JSON report: the same figures as the text report, with numbers in full precision. The
// fields ostrevan-experiment --simulator reads from it are a contract with other simulators:
// docs/simulator-programs.md.
#include <sstream>

#include "simulator/json_text.h"
#include "simulator/number_text.h"
#include "simulator/reports.h"

namespace simulator {

namespace {

std::string numberList(const std::vector<int>& numbers) {
  std::string text = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i)
    text += (i ? ", " : "") + std::to_string(numbers[i]);
  return text + "]";
}

}  // namespace

std::string jsonReport(const RunDescription& run, const RunResults& results) {
  std::ostringstream out;
  out << "{\n";
  out << "  \"run\": {\"partTypes\": " << run.partTypes << ", \"machines\": " << run.machines
      << ", \"parts\": " << run.parts << ", \"seed\": " << run.seed
      << ", \"workInProcess\": " << run.workInProcess
      << ", \"meanRepairTime\": " << exactText(run.meanRepairTime) << ", \"failureRates\": [";
  for (std::size_t i = 0; i < run.failureRates.size(); ++i) {
    out << (i ? ", " : "") << exactText(run.failureRates[i]);
  }
  out << "], \"machinesWithoutRate\": " << numberList(run.machinesWithoutRate)
      << ", \"partTypesLeftOut\": " << numberList(run.partTypesLeftOut) << "},\n";
  if (!run.partTypeParts.empty()) {
    out << "  \"partTypeParts\": [";
    for (std::size_t k = 0; k < run.partTypeParts.size(); ++k)
      out << (k ? ", " : "") << jsonText(run.partTypeParts[k]);
    out << "],\n";
  }
  out << "  \"stopped\": " << (results.stopped ? "true" : "false") << ",\n";
  out << "  \"makespan\": " << exactText(results.makespan) << ",\n";
  out << "  \"partsFinished\": " << results.parts << ",\n";
  out << "  \"throughput\": " << exactText(results.throughput()) << ",\n";
  out << "  \"partTypes\": [";
  for (std::size_t k = 0; k < results.partTypes.size(); ++k) {
    const PartTypeResult& type = results.partTypes[k];
    out << (k ? "," : "") << "\n    {\"partType\": " << k + 1 << ", \"finished\": " << type.finished
        << ", \"totalFlowTime\": " << exactText(type.totalFlowTime)
        << ", \"meanFlowTime\": " << exactText(type.meanFlowTime())
        << ", \"maxFlowTime\": " << exactText(type.maxFlowTime) << "}";
  }
  out << "\n  ],\n";
  out << "  \"machines\": [";
  for (std::size_t i = 0; i < results.machines.size(); ++i) {
    const MachineResult& machine = results.machines[i];
    out << (i ? "," : "") << "\n    {\"machine\": " << i + 1 << ", \"steps\": " << machine.stepsDone
        << ", \"workingTime\": " << exactText(machine.workingTime)
        << ", \"utilisation\": " << exactText(results.utilisation(static_cast<int>(i) + 1))
        << ", \"breakdowns\": " << machine.breakdowns
        << ", \"repairTime\": " << exactText(machine.repairTime) << "}";
  }
  out << "\n  ],\n";
  out << "  \"gantt\": {\"end\": " << exactText(results.ganttEnd)
      << ", \"wholeRun\": " << (results.ganttWholeRun ? "true" : "false")
      << ", \"bars\": " << results.gantt.size() << "}\n";
  out << "}\n";
  return out.str();
}

}  // namespace simulator
