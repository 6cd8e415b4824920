#include <iostream>
#include <string>

#include "simulator/process_start.h"
#include "simulator/programs.h"
#include "simulator/version.h"

namespace {

constexpr char kHelp[] = R"(Usage: clear [DIR]
  or:  clear --help | --version

Removes the previous run's results (plantresults.txt, plantresults.json, plantgantt.svg,
plant.log) from DIR before the stand-in plant simulator runs again; without DIR from the
folder "c:/files/" stands for (on Linux ~/.local/share/Ostrevan/drive_c/files). Results written
after clear was started, and those of a run under way, stay.

Options:
  --help     show this text and exit
  --version  show the version and exit
)";

}  // namespace

int main(int argc, char** argv) {
  if (simulator::answeredVersionOrHelp(argc, argv, kHelp)) return 0;
  return simulator::runClear(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                             simulator::processStartTime());
}
