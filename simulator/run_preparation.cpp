#include "simulator/run_preparation.h"

#include "simulator/input_files.h"
#include "simulator/simulation.h"

namespace simulator {

std::string listedNumbers(const std::vector<int>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

Outcome<PreparedRun> prepareRun(const RunArguments& arguments, const std::string& folder,
                                std::uint64_t seed, const InputFileReader& read) {
  PreparedRun run;
  RunDescription& description = run.description;
  description.partTypes = arguments.partTypes;
  description.machines = arguments.machines;
  description.parts = arguments.parts;
  description.failureRates = arguments.failureRates;
  description.machinesWithoutRate = arguments.machinesWithoutRate;
  description.seed = seed;
  description.workInProcess = defaultWorkInProcess(arguments.machines);
  description.meanRepairTime = kDefaultMeanRepairTime;
  run.cell.machines = arguments.machines;
  run.cell.failureRates = arguments.failureRates;

  if (arguments.parts <= 0) {
    run.nothingToSimulate = "the number of parts to simulate (argument 4, NPARTS) is " +
                            std::to_string(arguments.parts) + "; a run needs at least 1 part";
    return run;
  }
  if (arguments.machines == 0) {
    run.nothingToSimulate =
        "the run uses no machine (argument 3, NMACHINES, is 0): none of its part types' steps "
        "names a machine";
    return run;
  }

  for (int k = 1; k <= arguments.partTypes; ++k) {
    run.inputFiles.push_back(folder + plantStateFileName(k));
    run.inputFiles.push_back(folder + processPlanFileName(k));
  }
  auto types = readPartTypes(folder, arguments.partTypes, arguments.machines, read);
  if (!types) return Failure{types.message()};
  run.cell.partTypes = std::move(types).value();
  for (int k = 1; k <= arguments.partTypes; ++k) {
    if (run.cell.partTypes[k - 1].plans.empty()) description.partTypesLeftOut.push_back(k);
  }
  if (description.partTypesLeftOut.size() == run.cell.partTypes.size()) {
    const bool one = arguments.partTypes == 1;
    run.nothingToSimulate =
        one ? "the run's only part type has no steps (its process-plan file " +
                  processPlanFileName(1) + " is empty)"
            : "none of the run's part types has steps (their process-plan files " +
                  processPlanFileName(1) + " to " + processPlanFileName(arguments.partTypes) +
                  " are empty)";
  }
  return run;
}

}  // namespace simulator
