// The names that stand beside the numbers of an experiment's reports: the cell's description,
// each machine's name and each part's description, read from the plant database as the screens
// show them.
#pragma once

#include <map>
#include <string>

#include "experiment/failure.h"

namespace jet {
class Database;
}

namespace experiment {

struct PlantNames {
  std::string cellDescription;
  std::map<int, std::string> machineNames;      // MACHINE_ID -> MACHINE_NAME
  std::map<int, std::string> partDescriptions;  // PART_ID -> PART_DESCRIPTION
};

// Reads CELL, MACHINE and PART. A record whose id is no whole number is passed over; a missing
// name field leaves the names empty rather than refusing the experiment over a label.
Outcome<PlantNames> readPlantNames(jet::Database& database, const std::string& cell);

// "Lathe (machine 5)", or "machine 5" when the machine has no name.
std::string machineLabel(const std::map<int, std::string>& names, int machine);
// "2 Bracket": the part number and its description, or the number alone.
std::string partLabel(const std::map<int, std::string>& descriptions, int part);

}  // namespace experiment
