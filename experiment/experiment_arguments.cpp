#include "experiment/experiment_arguments.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

namespace experiment {

namespace {

constexpr int kMaxReplications = 100000;
constexpr int kMaxJobs = 1024;

Failure refused(const std::string& option, const std::string& reason) {
  return failure(option + ": " + reason);
}

// A whole number in decimal digits, nothing else.
template <class T>
bool wholeNumber(const std::string& text, T* value) {
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

Outcome<int> count(const std::string& option, const std::string& text, int low, int high) {
  long long value = 0;
  if (!text.empty() && text[0] == '-' && wholeNumber(text.substr(1), &value)) {
    return refused(option, text + " is below " + std::to_string(low));
  }
  if (!wholeNumber(text, &value)) return refused(option, "\"" + text + "\" is not a whole number");
  if (value < low) return refused(option, text + " is below " + std::to_string(low));
  if (value > high) return refused(option, text + " is above " + std::to_string(high));
  return static_cast<int>(value);
}

}  // namespace

std::string experimentUsage() {
  return R"(Usage: ostrevan-experiment [--database FILE] --cell ID --types K[-K2] [--replications R]
                           [--parts N] [--seed S] [--jobs J] [--out DIR]
                           [--measure throughput|makespan|flow]
                           [--simulator PROGRAM [--run-timeout SECONDS]] [--retries N]
                           [--slurm [--partition P] [--time T] [--runs-per-task N]]
                           [--select-best --indifference D [--confidence C]]

Finds which combination of part types a cell should run. The cell's legal part types are found
as "SELECT  CELL" finds them; every combination of K of them (or of K to K2) is prepared as
"CREATE INPUTS FOR THIS COMBINATION", "CREATE TEXT FILES" and "RUN SIMULATION" would prepare it,
and simulated R times on the stand-in simulator's model, in this process. Replication i runs with
the same random numbers in every combination, so the combinations are compared under the same
breakdowns. The combinations are ranked by the measure's mean with 95 % Student-t intervals.

  --database FILE   the plant database, opened read-only (default: the program's own database,
                    "C:\Ostrevan.mdb" as mapped on this system)
  --cell ID         the cell, by its CELL_ID as the screens show it
  --types K[-K2]    part types per combination: K, or every number from K to K2
  --replications R  runs per combination (default 10)
  --parts N         parts per run, as typed on the Run Simulation screen (default 1000)
  --seed S          the experiment's seed, a whole number (default 1); replication i runs with
                    a seed derived from S and i, listed in experiment.json
  --jobs J          threads (default: every core)
  --out DIR         the folder for the results (default: "experiment")
  --measure M       what ranks the combinations: throughput (higher is better, the default),
                    makespan or flow (mean flow time; lower is better)
  --simulator PROGRAM
                    start PROGRAM for every run, as "RUN SIMULATION" starts c:/files/plant
                    ("clear" beside it first, where there is one), each run in a folder of its
                    own standing for c:\files, J at a time; the results are read from the
                    files it leaves (docs/simulator-programs.md). A failed run keeps its folder
                    in DIR/runs/ and the reports say why
  --run-timeout S   with --simulator: a run that takes longer than S seconds is stopped and
                    counts as failed (default: no limit)
  --retries N       with --simulator: start a failed run again up to N times; with --slurm:
                    submit the runs that Slurm tasks left undone again up to N times
                    (default 0)
  --slurm           run the runs as one Slurm job array (sbatch, squeue, scontrol, scancel):
                    each task runs a slice of them through this program and leaves each
                    finished run as a file in DIR, which must lie on a file system the nodes
                    share, as must the database and the simulator program. The progress bar
                    follows the finished runs; Ctrl-C cancels the array (run the same command
                    again to go on); the result files are those a local run writes
  --partition P     with --slurm: the partition (default: the cluster's)
  --time T          with --slurm: each task's time limit, as sbatch takes it (e.g. 00:30:00)
  --runs-per-task N with --slurm: runs per array task (default 10); --jobs J gives each task
                    J CPUs and runs J of its runs at a time (default 1)
  --select-best     find the best combination with as few runs as the differences allow:
                    R replications of every combination first, then one more at a time only
                    for the combinations still in contention, until one remains (the fully
                    sequential KN procedure, with common random numbers). The reports say how
                    many runs it spent and how many a design fixed in advance would have
  --indifference D  with --select-best: differences of the measure smaller than D do not
                    matter (in the measure's unit, e.g. parts per unit of time)
  --confidence C    with --select-best: the probability that the one selected is the best or
                    within D of it (default 0.95)
  --help            this text
  --version         the version

Writes into DIR: experiment.csv (a row per combination, best first), experiment.json (the same
and every run), experiment.html (the ranking as a page), inputs/<part types>/ (the input files
of every combination) and experiment-runs.tsv (the finished runs). Run again with the same
arguments, an experiment uses the runs already in DIR and does only the rest. Ctrl-C stops it:
the finished runs are kept and the result files are written from them.

A single run repeats alone with the stand-in simulator:
  PLANT_SEED=<seed of the run> plant DIR/inputs/<part types>/ <plantArguments of experiment.json>

Exit codes: 0 done, 1 the results could not be written, 2 bad arguments or database (nothing
written), 3 Slurm tasks left runs undone (the others and their results were written), 130
stopped by Ctrl-C (the finished runs and their results were written).
)";
}

Outcome<ExperimentArguments> parseExperimentArguments(const std::vector<std::string>& args) {
  ExperimentArguments parsed;
  std::set<std::string> seen;
  bool haveTypes = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> value;
    if (option == "--help" || option == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (option.rfind("--", 0) != 0) return refused(option, "not an option; see --help");
    if (const std::size_t equals = option.find('='); equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
    }
    static const std::set<std::string> known = {
        "--database",      "--cell",    "--types",       "--replications", "--parts",
        "--seed",          "--jobs",    "--out",         "--measure",      "--simulator",
        "--run-timeout",   "--retries", "--slurm",       "--partition",    "--time",
        "--runs-per-task", "--worker",  "--select-best", "--indifference", "--confidence"};
    if (!known.count(option)) return refused(option, "unknown option; see --help");
    if (!seen.insert(option).second) return refused(option, "given twice");
    if (option == "--slurm" || option == "--select-best") {
      if (value) return refused(option, "takes no value");
      (option == "--slurm" ? parsed.slurm : parsed.selectBest) = true;
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) return refused(option, "needs a value");
      value = args[++i];
    }
    const std::string& text = *value;
    if (option == "--database") {
      if (text.empty()) return refused(option, "the file name is empty");
      parsed.database = text;
    } else if (option == "--cell") {
      if (text.empty()) return refused(option, "the cell's ID is empty");
      parsed.cell = text;
    } else if (option == "--types") {
      const std::size_t dash = text.find('-', 1);
      auto low = count(option, dash == std::string::npos ? text : text.substr(0, dash), 1, 10000);
      if (!low) return low.failure();
      int high = low.value();
      if (dash != std::string::npos) {
        auto upper = count(option, text.substr(dash + 1), 1, 10000);
        if (!upper) return upper.failure();
        high = upper.value();
        if (high < low.value()) return refused(option, text + ": K2 is below K");
      }
      parsed.fewestTypes = low.value();
      parsed.mostTypes = high;
      haveTypes = true;
    } else if (option == "--replications") {
      auto r = count(option, text, 1, kMaxReplications);
      if (!r) return r.failure();
      parsed.replications = r.value();
    } else if (option == "--parts") {
      parsed.parts = text;  // checked with the database's rules, see plant_scenarios.h
    } else if (option == "--seed") {
      if (!wholeNumber(text, &parsed.seed))
        return refused(option, "\"" + text + "\" is not a whole number from 0 to 2^64-1");
    } else if (option == "--jobs") {
      auto j = count(option, text, 1, kMaxJobs);
      if (!j) return j.failure();
      parsed.jobs = j.value();
    } else if (option == "--out") {
      if (text.empty()) return refused(option, "the folder name is empty");
      parsed.out = text;
    } else if (option == "--simulator") {
      if (text.empty()) return refused(option, "the program's name is empty");
      std::error_code error;
      const std::filesystem::path program = std::filesystem::absolute(text, error);
      if (error || !std::filesystem::is_regular_file(program, error))
        return refused(option, text + " is not a program file");
      parsed.simulator = program.lexically_normal().string();
    } else if (option == "--run-timeout") {
      auto t = count(option, text, 1, 100000000);
      if (!t) return t.failure();
      parsed.runTimeout = t.value();
    } else if (option == "--retries") {
      auto r = count(option, text, 0, 100);
      if (!r) return r.failure();
      parsed.retries = r.value();
    } else if (option == "--partition" || option == "--time") {
      // Passed to sbatch as one argument of its own, never through a shell.
      if (text.empty() || text[0] == '-') return refused(option, "\"" + text + "\" is not a value");
      (option == "--partition" ? parsed.partition : parsed.time) = text;
    } else if (option == "--runs-per-task") {
      auto n = count(option, text, 1, kMaxReplications);
      if (!n) return n.failure();
      parsed.runsPerTask = n.value();
    } else if (option == "--worker") {
      if (text.empty()) return refused(option, "the batch file's name is empty");
      parsed.worker = text;
    } else if (option == "--indifference" || option == "--confidence") {
      double number = 0;
      const auto read = std::from_chars(text.data(), text.data() + text.size(), number);
      if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size() ||
          !std::isfinite(number))
        return refused(option, "\"" + text + "\" is not a number");
      if (option == "--indifference") {
        if (number <= 0) return refused(option, text + " is not above 0");
        parsed.indifference = number;
      } else {
        if (number <= 0.5 || number >= 1)
          return refused(option, text + " is not between 0.5 and 1");
        parsed.confidence = number;
      }
    } else if (option == "--measure") {
      if (text == "throughput")
        parsed.measure = Measure::kThroughput;
      else if (text == "makespan")
        parsed.measure = Measure::kMakespan;
      else if (text == "flow")
        parsed.measure = Measure::kFlow;
      else
        return refused(option, "\"" + text + "\" is not one of throughput, makespan, flow");
    }
  }
  if (parsed.cell.empty()) return refused("--cell", "missing; which cell is the experiment for?");
  if (!haveTypes) return refused("--types", "missing; how many part types per combination?");
  if (!parsed.simulator && seen.count("--run-timeout"))
    return refused("--run-timeout", "needs --simulator");
  if (!parsed.simulator && !parsed.slurm && seen.count("--retries"))
    return refused("--retries", "needs --simulator or --slurm");
  if (!parsed.slurm) {
    for (const char* option : {"--partition", "--time", "--runs-per-task"})
      if (seen.count(option)) return refused(option, "needs --slurm");
  }
  if (parsed.slurm && parsed.worker)
    return refused("--worker", "is a task's role, not with --slurm");
  if (!parsed.selectBest) {
    for (const char* option : {"--indifference", "--confidence"})
      if (seen.count(option)) return refused(option, "needs --select-best");
  } else {
    if (!seen.count("--indifference"))
      return refused("--indifference", "missing; how small a difference does not matter?");
    if (parsed.replications < 2)
      return refused("--replications", "the first stage of --select-best needs at least 2");
    if (parsed.slurm) return refused("--select-best", "not with --slurm");
  }
  return parsed;
}

}  // namespace experiment
