/*
 * Talks to Slurm by starting its command line programs and reading what they print. run starts one
 * program, waits for it and collects its exit code and both streams; why turns an unsuccessful
 * result into a message. The job id that submitArray returns is what the functions for watching,
 * inspecting and cancelling take. Calls block until the program ends or its time is up. The last
 * two functions start nothing: one quotes text for a shell, the other shortens a log.
 */
#include "experiment/slurm_commands.h"

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <sstream>

namespace experiment::slurm {

namespace {

// An exit code of -1 stands for a program that never started or did not end normally. When started
// is false, err holds Qt's reason instead of the program's own output.
struct Ran {
  bool started = false;
  int exitCode = -1;
  std::string out, err;
};

Ran run(const std::string& program, const std::vector<std::string>& arguments) {
  // Applies twice, once to starting and once to finishing, so a call can take up to about four
  // minutes.
  constexpr int kWaitMs = 120000;
  QProcess process;
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  // A program that asks for input meets the end of the file at once instead of waiting for an
  // answer.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QString::fromStdString(program), list);
  Ran ran;
  if (!process.waitForStarted(kWaitMs)) {
    ran.err = process.errorString().toStdString();
    return ran;
  }
  ran.started = true;
  if (!process.waitForFinished(kWaitMs)) {
    // The second wait has no limit, so the process is gone before its output is read. A killed
    // program has no normal exit status and so ends up with code -1.
    process.kill();
    process.waitForFinished(-1);
  }
  ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  ran.out = process.readAllStandardOutput().toStdString();
  ran.err = process.readAllStandardError().toStdString();
  return ran;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

std::string why(const std::string& program, const Ran& ran) {
  if (!ran.started) return program + " could not be started: " + ran.err;
  const std::string said = trimmed(ran.err);
  return program + " failed (exit code " + std::to_string(ran.exitCode) + ")" +
         (said.empty() ? std::string() : ": " + said);
}

// The value of "Name=value" in one line of scontrol's output; empty when absent.
std::string field(const std::string& line, const std::string& name) {
  const std::string wanted = name + "=";
  std::size_t at = 0;
  while ((at = line.find(wanted, at)) != std::string::npos) {
    // A match counts at the start of the line or after a space, so a search for "JobId" passes
    // over the one inside "ArrayJobId=17". The value runs to the next space.
    if (at == 0 || line[at - 1] == ' ') {
      const std::size_t start = at + wanted.size();
      const std::size_t end = line.find(' ', start);
      return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    at += wanted.size();
  }
  return {};
}

}  // namespace

Outcome<std::string> submitArray(const Submission& submission) {
  // sbatch reads "%" in a file name as the start of a pattern: the folder's own stand as "%%".
  std::string logs;
  // The "%A" and "%a" appended below stay single, because sbatch is meant to replace them with the
  // array's job id and the task's index.
  for (char c : submission.logs) logs += c == '%' ? std::string("%%") : std::string(1, c);
  // Task indexes start at 0, so 5 tasks give "0-4"; at least one task is needed for a valid range.
  // With --parsable, sbatch prints the id without a sentence around it.
  std::vector<std::string> arguments = {"--parsable",
                                        "--array=0-" + std::to_string(submission.tasks - 1),
                                        "--job-name=ostrevan-experiment",
                                        "--cpus-per-task=" + std::to_string(submission.cpusPerTask),
                                        "--output=" + logs + "/task-%A_%a.out",
                                        "--error=" + logs + "/task-%A_%a.err"};
  // Partition and time are passed on when set; otherwise the cluster's defaults apply.
  if (!submission.partition.empty()) arguments.push_back("--partition=" + submission.partition);
  if (!submission.time.empty()) arguments.push_back("--time=" + submission.time);
  // The script has to follow the options, since sbatch hands whatever comes after it to the
  // script.
  arguments.push_back(submission.script);
  const Ran ran = run("sbatch", arguments);
  if (!ran.started || ran.exitCode != 0) return failure(why("sbatch", ran));
  // "17" or "17;cluster".
  std::string job = trimmed(ran.out);
  // Without a ";" find returns npos and the whole text is kept.
  job = job.substr(0, job.find(';'));
  if (job.empty() || job.find_first_not_of("0123456789") != std::string::npos)
    return failure("sbatch gave no job id: " + trimmed(ran.out));
  return job;
}

Outcome<bool> anyTaskActive(const std::string& job) {
  const Ran ran = run("squeue", {"--noheader", "--jobs=" + job, "--format=%i %T"});
  // squeue was asked for no header, so any text left is a task that is still listed.
  if (ran.started && ran.exitCode == 0) return !trimmed(ran.out).empty();
  // A job Slurm has forgotten is one with no task left.
  if (ran.started && ran.err.find("Invalid job id") != std::string::npos) return false;
  // Other errors are passed on as failures, so trouble in reaching Slurm is not mistaken for the
  // end of the job.
  return failure(why("squeue", ran));
}

// Gives an empty list when scontrol fails, so an empty result does not prove that no task ended
// badly. The states are Slurm's own words, and tasks still under way can be among them.
std::vector<TaskEnd> taskEnds(const std::string& job) {
  const Ran ran = run("scontrol", {"--oneliner", "show", "job", job});
  std::vector<TaskEnd> ends;
  if (!ran.started || ran.exitCode != 0) return ends;
  std::istringstream lines(ran.out);
  std::string line;
  while (std::getline(lines, line)) {
    TaskEnd end;
    const std::string task = field(line, "ArrayTaskId");
    end.task = field(line, "ArrayJobId") + "_" + task;
    end.state = field(line, "JobState");
    end.errorFile = field(line, "StdErr");
    // A record without a task index or a state is dropped; a kept one is named like "17_3", job
    // and index.
    if (!task.empty() && !end.state.empty()) ends.push_back(end);
  }
  return ends;
}

Outcome<> cancel(const std::string& job) {
  const Ran ran = run("scancel", {job});
  if (!ran.started || ran.exitCode != 0) return failure(why("scancel", ran));
  return {};
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'. Empty text becomes a pair of quotes, which a shell
  // still sees as an argument.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Blank lines do not count. With lines = 2, a file of a, b and c gives "b | c"; a file that cannot
// be opened gives an empty text.
std::string lastLines(const std::string& path, int lines) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> kept;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    kept.push_back(line);
    // Dropping the oldest line at once keeps memory small however long the log is.
    if (kept.size() > static_cast<std::size_t>(lines)) kept.erase(kept.begin());
  }
  std::string text;
  for (const std::string& l : kept) text += (text.empty() ? "" : " | ") + l;
  return text;
}

}  // namespace experiment::slurm
