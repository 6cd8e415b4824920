#include <iostream>
#include <string>

#include "simulator/process_start.h"
#include "simulator/programs.h"
#include "simulator/version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << simulator::kVersionLine << "\n";
    return 0;
  }
  return simulator::runClear(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                             simulator::processStartTime());
}
