/*
 * Passes the arguments after the program name to runExperiment and returns its exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "experiment/experiment_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return experiment::runExperiment(args, stdout, stderr);
}
