// An experiment's runs as Slurm job arrays, from the submitting side, and the role of one task.
//
// The runs to do are listed in a batch file, DIR/slurm/batch-<round>.tsv, one line per run: the
// array task that does it and the run's key. Every task starts ostrevan-experiment with the
// experiment's own arguments and "--worker <batch file>"; it rebuilds the same runs from the
// database, does those of its own index (SLURM_ARRAY_TASK_ID) that no run file holds yet, and
// leaves each as a run file (run_files.h) in DIR. The submitting command follows the run files
// as they appear, learns from squeue when no task is left, reports every task that did not end
// COMPLETED with its state and the end of its error output (scontrol), and submits the runs still
// missing again, up to `retries` more times. A run finished anywhere is never run again: its file
// is there.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "experiment/failure.h"
#include "experiment/replication_runner.h"

namespace experiment {

struct SlurmSettings {
  std::string outFolder;                   // absolute: the tasks run elsewhere
  std::vector<std::string> workerCommand;  // what every task runs, before "--worker FILE"
  std::string partition, time;
  int runsPerTask = 10;
  int cpusPerTask = 1;
  int retries = 0;
};

enum class SlurmEnd { kDone, kStopped, kIncomplete };

// Submits `todo` and hands each run over as its file appears (failed runs too, with their
// reasons). With `stop` set the array is cancelled, and what was finished is handed over. A
// failure when Slurm cannot be used (sbatch refuses, squeue cannot be asked).
Outcome<SlurmEnd> runOnSlurm(const SlurmSettings& settings, const std::vector<PlannedRun>& todo,
                             const std::atomic<bool>& stop, std::FILE* errors,
                             const RunFinished& finished);

// The task's role: the runs of `todo` that `batchFile` gives to this task, done with `doRun`
// `threads` at a time, each left as a run file in `outFolder`. Returns the program's exit code.
int runWorkerTask(const std::string& batchFile, const std::string& outFolder,
                  const std::vector<PlannedRun>& todo, int threads, const std::atomic<bool>& stop,
                  const RunDoer& doRun, std::FILE* errors);

}  // namespace experiment
