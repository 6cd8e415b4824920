// The database side of an experiment: from a plant database and a cell to the scenarios of
// every combination of its legal part types.
//
// Nothing here has rules of its own. Each step calls the code the screens call: the legal-parts
// scan and the selection's checks of "SELECT  CELL" and "Submit", the run table of "CREATE INPUTS
// FOR THIS COMBINATION" (worked out, not written: the database is opened read-only), the input
// file lines of "CREATE TEXT FILES", and the command line of "RUN SIMULATION" with the failure
// rates of MACHINE. So a combination is run here on exactly the files and command line the
// screens would give the simulator, and refused for the reason they would give.
#pragma once

#include <string>
#include <vector>

#include "experiment/experiment_arguments.h"
#include "experiment/failure.h"
#include "experiment/plant_names.h"
#include "experiment/scenario.h"

namespace experiment {

struct PlantScenarios {
  std::vector<int> legalParts;  // in the order the scan found them
  int parts = 0;                // the number of parts, as the command line carries it
  std::vector<int> cellMachines;  // MACHINE_ID of the cell's machines, in MACHINE_CELL_XREF order
  PlantNames names;
  std::vector<Scenario>
      scenarios;  // K part types first, in lexicographic order of positions, then K + 1, ...
  // Repeated PART_ID, MACHINE_ID or CELL_ID values in the database, one line each: the runs go
  // on as the screens would run them, and the user is told which records may be mixed up.
  std::vector<std::string> warnings;
};

// Opens `databasePath` read-only and prepares every combination. Refused, with a one-line message
// that names the argument or file, when the database cannot be read or is no plant database, the
// cell does not exist or has too few legal part types, or the number of parts is refused. A
// combination the screens would refuse (a step the run table cannot take) is not a refusal of the
// experiment: its scenario carries the reason.
Outcome<PlantScenarios> preparePlantScenarios(const std::string& databasePath,
                                              const ExperimentArguments& arguments);

// Every way to choose `count` of `items` positions, each as ascending positions, in
// lexicographic order.
std::vector<std::vector<std::size_t>> positionCombinations(std::size_t items, std::size_t count);

}  // namespace experiment
