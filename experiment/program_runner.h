// Runs of the experiment on a simulator program: each run starts the program as the Run
// Simulation screen starts it, in a folder of its own that stands for "c:\files", and reads
// what the run measured from the result file the program leaves there. The contract between
// the two sides (files, fields, units, the seed) is docs/simulator-programs.md.
//
// A run's folder is DIR/runs/<part types>-r<replication>/. It is drive C's parent for the run:
// drive C is its "Ostrevan/drive_c", which the started programs find through XDG_DATA_HOME as
// the stand-in's programs map drive C, and "c:\files" is drive C's "files". Runs never share a
// folder, so any number of them can go at once. A run that worked leaves nothing; a run that
// failed keeps its folder (input files, what the program wrote, its standard output and error)
// and says why.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "experiment/replication_runner.h"
#include "experiment/run_figures.h"
#include "experiment/scenario.h"

namespace experiment {

inline constexpr char kRunFoldersName[] = "runs";
inline constexpr char kProgramErrorName[] = "simulator-errors.txt";
inline constexpr char kProgramOutputName[] = "simulator-output.txt";

struct SimulatorProgram {
  std::string program;     // the simulator, an absolute path
  std::string outFolder;   // the experiment's output folder
  int timeoutSeconds = 0;  // 0: a run may take as long as it takes
  int retries = 0;         // further starts of a run that failed
};

// The run's folder, relative to the output folder: "runs/2-5-8-r3".
std::string runFolderName(const Scenario& scenario, int replication);

// One run, started again up to `retries` times while it fails. Nothing when `stop` was set while
// the program ran: the program was killed, the run does not count.
std::optional<RunFigures> runProgram(const SimulatorProgram& simulator, const Scenario& scenario,
                                     const PlannedRun& run, const std::atomic<bool>& stop);

// Removes DIR/runs when no failed run's folder is left in it.
void removeEmptyRunFolders(const std::string& outFolder);

}  // namespace experiment
