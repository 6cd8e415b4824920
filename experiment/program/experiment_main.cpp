/*
 * Starts the experiment program: it answers a lone --version itself, and otherwise registers the
 * path of the running executable and passes the arguments after the program name to runExperiment.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "experiment/experiment_program.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::puts("ostrevan-experiment (Ostrevan-Sim) " OSTREVAN_VERSION);
    return 0;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  // The tasks of a Slurm job array run this very program.
  std::error_code error;
  // If the link cannot be read, no path is registered and the run still starts.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) experiment::setTaskProgram(self.string());
  return experiment::runExperiment(args, stdout, stderr);
}
