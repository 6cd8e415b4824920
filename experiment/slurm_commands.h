// The Slurm commands the experiment uses, each started directly with its arguments as a list
// (never through a shell): sbatch to submit a job array, squeue to learn which of its tasks are
// still pending or running, scontrol to learn how each task ended, scancel to cancel. Only these,
// so no accounting database (sacct) is needed. The cluster is the one SLURM_CONF (or the
// system's configuration) names.
#pragma once

#include <string>
#include <vector>

#include "experiment/failure.h"

namespace experiment::slurm {

struct Submission {
  std::string script;     // the batch script
  int tasks = 0;          // array indexes 0 to tasks - 1
  std::string partition;  // empty: the default
  std::string time;       // empty: the default
  int cpusPerTask = 1;
  std::string logs;  // folder of the tasks' output and error files
};

// The job's id.
Outcome<std::string> submitArray(const Submission& submission);

// Whether squeue still lists a task of the job (pending, running, completing); a failure when
// squeue could not be asked.
Outcome<bool> anyTaskActive(const std::string& job);

struct TaskEnd {
  std::string task;       // "17_3"
  std::string state;      // COMPLETED, FAILED, CANCELLED, TIMEOUT, NODE_FAIL, ...
  std::string errorFile;  // the task's standard error, as Slurm names it
};

// How the job's tasks ended, as scontrol still knows them; empty when it no longer does.
std::vector<TaskEnd> taskEnds(const std::string& job);

// Cancels the job (every task of the array, or one: "17_3").
Outcome<> cancel(const std::string& job);

// `text` quoted for a POSIX shell: in single quotes, each ' as '\''.
std::string shellQuoted(const std::string& text);

// The last `lines` lines of a file that hold something (empty when it cannot be read).
std::string lastLines(const std::string& path, int lines);

}  // namespace experiment::slurm
