// The command line of ostrevan-experiment:
//   ostrevan-experiment [--database FILE] --cell ID --types K[-K2] [--replications R]
//                       [--parts N] [--seed S] [--jobs J] [--out DIR]
//                       [--measure throughput|makespan|flow]
//                       [--simulator PROGRAM [--run-timeout SECONDS]] [--retries N]
//                       [--slurm [--partition P] [--time T] [--runs-per-task N]]
//                       [--select-best --indifference D [--confidence C]]
// Each option also takes the form --name=value. A refusal is one line naming the option and
// the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "experiment/failure.h"
#include "experiment/ranking.h"

namespace experiment {

struct ExperimentArguments {
  bool help = false;
  std::optional<std::string> database;  // empty: the program's own database
  std::string cell;
  int fewestTypes = 0;
  int mostTypes = 0;
  int replications = 10;
  std::string parts = "1000";  // as given: the Run Simulation screen's rules convert it
  std::uint64_t seed = 1;
  int jobs = 0;  // 0: every core
  std::string out = "experiment";
  Measure measure = Measure::kThroughput;
  // A simulator program started per run (an absolute path), instead of the model in-process.
  std::optional<std::string> simulator;
  int runTimeout = 0;  // seconds, 0: none
  int retries = 0;
  // The runs as a Slurm job array, and the role of one of its tasks (the batch file it runs).
  bool slurm = false;
  std::string partition;  // empty: the cluster's default
  std::string time;       // empty: the partition's default
  int runsPerTask = 10;
  std::optional<std::string> worker;
  // A sequential selection of the best instead of R replications of every combination; R is
  // then its first stage.
  bool selectBest = false;
  double indifference = 0;
  double confidence = 0.95;
};

// `args` excludes the program name.
Outcome<ExperimentArguments> parseExperimentArguments(const std::vector<std::string>& args);

// The text --help prints.
std::string experimentUsage();

}  // namespace experiment
