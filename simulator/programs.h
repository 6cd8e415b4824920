// The two programs, as functions so that tests can run them in-process.
//
//   plant DIR NTYPES NMACHINES NPARTS RATE1 ... RATEn
//     reads and checks the input files in DIR, simulates, and writes the results into DIR.
//   clear [DIR]
//     removes the previous run's results from DIR (default: the folder "c:/files/" stands for).
//
// Exit codes: 0 done, 1 bad input (arguments or files), 2 the folder or a file could not be
// used, 3 nothing to simulate (no parts, no machine or no part type with steps).
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace simulator {

// The environment variable that replaces the default random seed (a decimal number).
inline constexpr char kSeedVariable[] = "PLANT_SEED";

class PlantWatcher;

// `args` excludes the program name. A watcher (nullptr: none) follows the run from another
// thread and may stop it.
int runPlant(const std::vector<std::string>& args, std::ostream& errors,
             PlantWatcher* watcher = nullptr);
// `clear` removes only results written before `runStart`, the moment it was started.
int runClear(const std::vector<std::string>& args, std::ostream& output, std::ostream& errors,
             std::chrono::system_clock::time_point runStart);

}  // namespace simulator
