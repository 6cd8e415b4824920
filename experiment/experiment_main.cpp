/*
 * Answers a lone --version itself and otherwise passes the arguments, without the program name, on
 * to runExperiment.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "experiment/experiment_program.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::puts("ostrevan-experiment (Ostrevan-Sim) " OSTREVAN_VERSION);
    return 0;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  return experiment::runExperiment(args, stdout, stderr);
}
