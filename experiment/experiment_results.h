// Everything an experiment found, as the three result documents show it.
//
// The documents depend only on what is here, and nothing here records when or in how many goes
// the runs were made, nor which of them came from the run store: an experiment finished after a
// stop writes the same documents as one done in one go.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "experiment/ranking.h"
#include "experiment/run_figures.h"
#include "experiment/scenario.h"
#include "experiment/selection.h"

namespace experiment {

struct ExperimentSettings {
  std::string cell;        // the cell's id as given
  int fewestTypes = 1;     // K
  int mostTypes = 1;       // K2 (K when no range was given)
  int replications = 10;   // R
  int parts = 1000;        // N, converted as the Run Simulation screen converts it
  std::uint64_t seed = 1;  // S
  Measure measure = Measure::kThroughput;
  std::vector<int> legalParts;  // the cell's legal part types, in the order they were found
  std::string cellDescription;
  std::vector<int> cellMachines;                // MACHINE_ID of the cell's machines, in order
  std::map<int, std::string> machineNames;      // MACHINE_ID -> MACHINE_NAME
  std::map<int, std::string> partDescriptions;  // PART_ID -> PART_DESCRIPTION
};

struct RunRecord {
  int replication = 0;  // from 1
  std::uint64_t seed = 0;
  std::string key;
  RunFigures figures;
};

struct ExperimentResults {
  ExperimentSettings settings;
  std::vector<Scenario> scenarios;  // in the order they were expanded
  std::vector<std::vector<RunRecord>>
      runs;                      // per scenario, by replication; runs not done are absent
  std::vector<Summary> ranking;  // best first
  bool complete = true;          // false: stopped before every run was done
  std::optional<SelectionSummary> selection;  // with --select-best: what it spent
};

// Summarises and ranks the runs (fills `ranking`).
void rankResults(ExperimentResults& results);

// Whether any combination has figures: an experiment where none has failed as a whole.
bool anySimulated(const ExperimentResults& results);

// The command that repeats one run alone in the output folder, whole:
// "PLANT_SEED=<seed> plant inputs/2-5-8/ NTYPES NMACHINES NPARTS RATE1 ...".
std::string plantCommand(const Scenario& scenario, std::uint64_t seed);

// The verdict in one line, for the terminal and the window: the best combination with its
// parts, its figure with unit and interval, and how many others the paired comparison cannot
// tell from it; or that no combination could be simulated.
std::string verdictText(const ExperimentResults& results);

// "2 Bracket, 5 Shaft": the combination's part types 1..n by their part numbers and names.
std::string partsNamed(const ExperimentSettings& settings, const Scenario& scenario);

// The three documents.
std::string csvReport(const ExperimentResults& results);
std::string jsonReport(const ExperimentResults& results);
std::string htmlReport(const ExperimentResults& results);

}  // namespace experiment
