// Finished runs as files of their own, in DIR/experiment-runs/: how runs done elsewhere (the
// tasks of a Slurm job array, each on its own node) reach the run store without sharing an
// open file. A run that worked is "<key>.run", holding the run store's line for it; a run that
// failed is "<key>.failed", holding its reason. Each is written whole under a hidden temporary
// name and renamed into place, so a reader never sees half a run and a task killed while writing
// leaves nothing that counts. The run store reads the ".run" files with its own file, and folds
// them into it when it compacts (run_store.h).
#pragma once

#include <map>
#include <string>

#include "experiment/failure.h"
#include "experiment/run_figures.h"

namespace experiment {

inline constexpr char kRunFilesName[] = "experiment-runs";

// Writes the run's file into outFolder/experiment-runs/.
Outcome<> writeRunFile(const std::string& outFolder, const std::string& key,
                       const RunFigures& figures);

struct RunFiles {
  std::map<std::string, RunFigures> finished;  // by key
  std::map<std::string, std::string> failed;   // by key: the reason
};

// The runs in outFolder/experiment-runs/ (none when there is no such folder); files that do not
// read as a whole run are passed over.
RunFiles readRunFiles(const std::string& outFolder);

// Removes outFolder/experiment-runs/ and everything in it.
void removeRunFiles(const std::string& outFolder);

}  // namespace experiment
