/*
 * Carries planned runs through Slurm array jobs. On the submitting side runOnSlurm() keeps a map
 * of the runs that have no file yet; a round writes a batch file and a script for them, submits
 * the script, then polls the run files and squeue until the job has no active task. Inside a task,
 * runWorkerTask() picks its own lines from that batch file and writes the run files the submitter
 * is polling for. The map points into the caller's list, so that list must stay unchanged until
 * runOnSlurm() returns.
 */
#include "experiment/slurm_submission.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "experiment/output_folder.h"
#include "experiment/run_files.h"
#include "experiment/slurm_commands.h"

namespace experiment {

namespace {

namespace fs = std::filesystem;

constexpr char kSlurmFolder[] = "slurm";
constexpr auto kPoll = std::chrono::milliseconds(300);
constexpr int kSqueueFailuresTolerated = 100;  // about 30 s without an answer

// Hands over every run of `pending` that has a file by now, and forgets it.
void handOver(const std::string& outFolder, std::map<std::string, const PlannedRun*>& pending,
              const RunFinished& finished) {
  // One reading of the folder serves the whole pass. A finished file wins over a failed one for
  // the same key, and either removes the run, so a run that failed with a recorded reason is not
  // submitted again.
  const RunFiles files = readRunFiles(outFolder);
  for (auto it = pending.begin(); it != pending.end();) {
    if (const auto done = files.finished.find(it->first); done != files.finished.end()) {
      finished(*it->second, done->second);
    } else if (const auto failed = files.failed.find(it->first); failed != files.failed.end()) {
      finished(*it->second, failedRun(failed->second));
    } else {
      ++it;
      continue;
    }
    it = pending.erase(it);
  }
}

// The batch file and the script of one round.
Outcome<std::string> writeRound(const SlurmSettings& settings,
                                const std::vector<const PlannedRun*>& runs, int round) {
  const std::string folder = settings.outFolder + "/" + kSlurmFolder;
  auto created = createFolder(folder);
  if (!created) return created.failure();
  const std::string batch = "batch-" + std::to_string(round) + ".tsv";
  std::ostringstream lines;
  // Integer division fills the tasks in order: at 10 runs per task, runs 0 to 9 go to task 0, 10
  // to 19 to task 1 and run 24 to task 2. The task count in runOnSlurm() must follow the same
  // division, or lines would name an index that no task has. runsPerTask must be above zero.
  for (std::size_t i = 0; i < runs.size(); ++i)
    lines << i / static_cast<std::size_t>(settings.runsPerTask) << '\t' << runs[i]->key << '\n';
  auto written = writeWholeFile(folder, batch, lines.str());
  if (!written) return written.failure();
  // exec puts the worker in the shell's place, so the script's exit status is the worker's own.
  // Each word is quoted because paths may hold spaces.
  std::string command = "exec";
  for (const std::string& item : settings.workerCommand)
    command.append(" ").append(slurm::shellQuoted(item));
  command.append(" --worker ").append(slurm::shellQuoted(folder + "/" + batch));
  const std::string script = "job-" + std::to_string(round) + ".sh";
  written = writeWholeFile(folder, script, "#!/bin/sh\n" + command + "\n");
  if (!written) return written.failure();
  return folder + "/" + script;
}

void reportTaskEnds(const std::string& job, std::FILE* errors) {
  for (const slurm::TaskEnd& end : slurm::taskEnds(job)) {
    if (end.state == "COMPLETED") continue;
    const std::string said = slurm::lastLines(end.errorFile, 3);
    // The joined text is a temporary that lives until fprintf returns, so its c_str() stays valid
    // for the call.
    std::fprintf(errors, "ostrevan-experiment: Slurm task %s ended %s%s\n", end.task.c_str(),
                 end.state.c_str(),
                 said.empty() ? "" : ("; its error output ends: " + said).c_str());
  }
}

// Waits until no task of the job is pending or running, handing runs over meanwhile. False when
// the stop request came first (the job is then cancelled and waited for).
Outcome<bool> follow(const SlurmSettings& settings, const std::string& job,
                     std::map<std::string, const PlannedRun*>& pending,
                     const std::atomic<bool>& stop, const RunFinished& finished) {
  // Counts failures in a row: an answer from squeue sets it back to 0, and the 101st failure gives
  // up.
  int unanswered = 0;
  bool cancelled = false;
  for (;;) {
    handOver(settings.outFolder, pending, finished);
    if (stop.load() && !cancelled) {
      // A job that ended just now cannot be cancelled; squeue tells either way.
      (void)slurm::cancel(job);
      // Cancelling is tried once; the loop then goes on until squeue lists no task, so runs that
      // finish meanwhile are still handed over.
      cancelled = true;
    }
    auto active = slurm::anyTaskActive(job);
    if (!active) {
      if (++unanswered > kSqueueFailuresTolerated) return active.failure();
    } else {
      unanswered = 0;
      if (!active.value()) break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  // A task may leave its last file after the loop's hand-over but before squeue's answer; this
  // pass picks it up.
  handOver(settings.outFolder, pending, finished);
  return !cancelled;
}

}  // namespace

Outcome<SlurmEnd> runOnSlurm(const SlurmSettings& settings, const std::vector<PlannedRun>& todo,
                             const std::atomic<bool>& stop, std::FILE* errors,
                             const RunFinished& finished) {
  std::map<std::string, const PlannedRun*> pending;
  for (const PlannedRun& run : todo) pending[run.key] = &run;
  // Runs left as files by an earlier command that was stopped count at once.
  handOver(settings.outFolder, pending, finished);
  // retries counts the extra rounds: 2 allows up to 3 submissions. With nothing pending after the
  // first hand-over, no job is submitted and the result is kDone.
  for (int round = 1; !pending.empty() && round <= settings.retries + 1; ++round) {
    if (stop.load()) return SlurmEnd::kStopped;
    std::vector<const PlannedRun*> runs;  // in the experiment's order
    for (const PlannedRun& run : todo)
      if (pending.count(run.key)) runs.push_back(&run);
    auto script = writeRound(settings, runs, round);
    if (!script) return script.failure();
    slurm::Submission submission;
    submission.script = script.value();
    // Rounds up, so that a partly filled last task counts: 25 runs at 10 per task give (25 + 9) /
    // 10 = 3.
    submission.tasks = static_cast<int>((runs.size() + settings.runsPerTask - 1) /
                                        static_cast<std::size_t>(settings.runsPerTask));
    submission.partition = settings.partition;
    submission.time = settings.time;
    submission.cpusPerTask = settings.cpusPerTask;
    submission.logs = settings.outFolder + "/" + kSlurmFolder;
    auto job = slurm::submitArray(submission);
    if (!job) return job.failure();
    auto ended = follow(settings, job.value(), pending, stop, finished);
    if (!ended) return ended.failure();
    if (!ended.value()) return SlurmEnd::kStopped;
    reportTaskEnds(job.value(), errors);
    if (!pending.empty()) {
      std::fprintf(errors, "ostrevan-experiment: job %s left %zu run%s undone%s\n",
                   job.value().c_str(), pending.size(), pending.size() == 1 ? "" : "s",
                   round <= settings.retries ? "; submitting them again" : "");
    }
  }
  return pending.empty() ? SlurmEnd::kDone : SlurmEnd::kIncomplete;
}

int runWorkerTask(const std::string& batchFile, const std::string& outFolder,
                  const std::vector<PlannedRun>& todo, int threads, const std::atomic<bool>& stop,
                  const RunDoer& doRun, std::FILE* errors) {
  const char* task = std::getenv("SLURM_ARRAY_TASK_ID");
  if (!task || !*task) {
    std::fprintf(errors, "ostrevan-experiment: --worker: SLURM_ARRAY_TASK_ID is not set\n");
    return 2;
  }
  std::ifstream in(batchFile);
  if (!in) {
    std::fprintf(errors, "ostrevan-experiment: --worker: cannot read %s\n", batchFile.c_str());
    return 2;
  }
  std::map<std::string, const PlannedRun*> byKey;
  for (const PlannedRun& run : todo) byKey[run.key] = &run;
  std::vector<PlannedRun> mine;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    // The index is compared as text; lines of other tasks and lines without a tab are passed over.
    if (tab == std::string::npos || line.substr(0, tab) != task) continue;
    // A run that is not to do any more was finished by another task, or before.
    if (const auto found = byKey.find(line.substr(tab + 1)); found != byKey.end())
      mine.push_back(*found->second);
  }
  std::string fault;
  // A failed write does not end the remaining runs. The first message is kept and makes the exit
  // code 1, even after a stop request.
  runEach(mine, threads, stop, doRun, [&](const PlannedRun& run, const RunFigures& figures) {
    auto written = writeRunFile(outFolder, run.key, figures);
    if (!written && fault.empty()) fault = messageOf(written);
  });
  if (!fault.empty()) {
    std::fprintf(errors, "ostrevan-experiment: %s\n", fault.c_str());
    return 1;
  }
  return stop.load() ? 130 : 0;
}

}  // namespace experiment
