// What a run was asked to do, as the reports repeat it.
#pragma once

#include <cstdint>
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
};

}  // namespace simulator
