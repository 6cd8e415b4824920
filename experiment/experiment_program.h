// ostrevan-experiment as a function, so that tests run it in-process: parse the command line,
// prepare the combinations from the database, run what the output folder does not hold yet,
// and write the results. See experiment_arguments.h for the command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace experiment {

inline constexpr int kExitDone = 0;
inline constexpr int kExitBadInput = 2;  // nothing was written
inline constexpr int kExitCannotWrite =
    1;  // the runs were done but the results could not be written
inline constexpr int kExitIncomplete =
    3;  // Slurm tasks left runs undone: the others and their results were written
inline constexpr int kExitNothingSimulated =
    1;  // every combination failed: the results say why, but there is nothing to choose from
inline constexpr int kExitStopped =
    130;  // Ctrl-C: the finished runs and their results were written

// The ostrevan-experiment program that Slurm tasks start; the program itself sets it. Where it is
// not set (a caller in-process), --slurm is refused.
void setTaskProgram(const std::string& path);

// `args` excludes the program name. Progress and the summary go to `out`, refusals to `errors`.
int runExperiment(const std::vector<std::string>& args, std::FILE* out, std::FILE* errors);

}  // namespace experiment
