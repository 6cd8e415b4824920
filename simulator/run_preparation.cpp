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

namespace {

// The lines of the part-type file, one per part type; none when the folder has no such file or
// it does not name every part type: a label that might be wrong is worse than none.
std::vector<std::string> readPartTypeParts(const std::string& folder, int partTypes,
                                           const InputFileReader& read) {
  auto file = read(folder + kPartTypeFileName);
  if (!file) return {};
  std::vector<std::string> parts;
  std::size_t start = 0;
  const std::string& text = file.value();
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) parts.push_back(line);
    start = end + 1;
  }
  if (static_cast<int>(parts.size()) != partTypes) return {};
  return parts;
}

}  // namespace

std::string partTypeLabel(const RunDescription& run, int partType) {
  const std::size_t k = static_cast<std::size_t>(partType - 1);
  if (partType < 1 || k >= run.partTypeParts.size()) return std::to_string(partType);
  return std::to_string(partType) + " = part " + run.partTypeParts[k];
}

ValueOrFailure<PreparedRun> prepareRun(const RunArguments& arguments, const std::string& folder,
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
  if (!types) return ErrorMessage{types.message()};
  run.cell.partTypes = std::move(types).value();
  description.partTypeParts = readPartTypeParts(folder, arguments.partTypes, read);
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
