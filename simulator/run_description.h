// What a run was asked to do, as the reports repeat it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simulator {

struct RunDescription {
  int partTypes = 0;
  int machines = 0;
  std::int64_t parts = 0;
  std::vector<double> failureRates;
  std::uint64_t seed = 0;
  int workInProcess = 0;
  double meanRepairTime = 0;
  std::vector<int> machinesWithoutRate;  // given no failure rate: they never break down
  std::vector<int> partTypesLeftOut;     // without steps: no part of theirs was released
  // The part each part type stands for, index k - 1 ("2 Bushing"), from the input folder's
  // part-type file when it has one (an experiment writes it); empty without one.
  std::vector<std::string> partTypeParts;
};

// "1 = part 2 Bushing", or "1" when the run has no part-type file.
std::string partTypeLabel(const RunDescription& run, int partType);

}  // namespace simulator
