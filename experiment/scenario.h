// One combination of part types, ready to simulate: exactly what the Run Simulation screen would
// hand the simulator for it, the contents of its input files and its command line.
//
// A run of the experiment is a scenario and a seed. Its key is a hash of everything the run's
// figures depend on (the files, the command line, the seed and the simulator's version), so a
// run stored under that key can stand in for running it again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/failure.h"
#include "simulator/cell.h"

namespace experiment {

struct Scenario {
  std::vector<int> parts;  // the part number at each combination index 1, 2, ...
  std::string name;        // the part numbers joined by "-": "2-5-8"
  // The contents of partplantstate<k>.txt and partprocessplan<k>.txt, index k - 1, CR LF included.
  std::vector<std::string> plantStateFiles;
  std::vector<std::string> processPlanFiles;
  // The simulator's arguments after its folder: NTYPES NMACHINES NPARTS RATE1 ... RATEn.
  std::vector<std::string> arguments;
  // parttypes.txt: part type k's part number and description on line k, for `plant`'s reports;
  // it does not change the run, so the key leaves it out.
  std::string partTypeFile;
  // The machines the combination's steps use, ascending; the cell's others stand idle.
  std::vector<int> machinesUsed;
  // Set when the combination could not be prepared (a step the run table cannot take, ...):
  // the reason the screens would give. Such a scenario has no files and no arguments.
  std::string refusal;
};

// "2-5-8".
std::string scenarioName(const std::vector<int>& parts);

// The key of the run of `scenario` with `seed`: 32 hexadecimal digits. `program` names what
// simulates it: empty for the model in this process (its version line is hashed), else the
// program that is started (see program_runner.h), so that runs of different simulators never
// stand in for one another.
std::string runKey(const Scenario& scenario, std::uint64_t seed,
                   const std::string& program = std::string());

// What the simulator makes of a scenario: the cell and the number of parts to simulate.
struct SimulatorInput {
  simulator::Cell cell;
  std::int64_t parts = 0;
  double meanRepairTime = 0;
};

// Where the input files of a scenario are written in the output folder: "inputs/2-5-8/".
std::string inputFolderName(const Scenario& scenario);

// The scenario's files and arguments read and checked by the same code as `plant` reads them
// from its folder and command line; or why `plant` would refuse them, or why it would have
// nothing to simulate (the message names the file, as it lies in the output folder, or the
// argument, as `plant` would).
Outcome<SimulatorInput> simulatorInput(const Scenario& scenario);

}  // namespace experiment
