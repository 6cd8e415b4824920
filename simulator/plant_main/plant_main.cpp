#include <cstdlib>
#include <iostream>
#include <string>

#include "simulator/plant_options.h"
#include "simulator/programs.h"
#include "simulator/version.h"
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#ifdef OSTREVAN_PLANT_WINDOW
#include "simulator/window/window_run.h"
#endif

namespace {

constexpr char kHelp[] = R"(Usage: plant [--no-window] [--close-when-done] DIR NTYPES NMACHINES NPARTS RATE1 ... RATEn
  or:  plant --help | --version

The stand-in plant simulator: reads the input files partplantstate<k>.txt and
partprocessplan<k>.txt (k = 1 to NTYPES) in DIR, simulates NPARTS parts on machines 1 to
NMACHINES with the failure rates RATE1 to RATEn (breakdowns per unit of working time; an empty
rate is a machine that never breaks down), and writes plantresults.txt, plantresults.json,
plantgantt.svg and plant.log into DIR. A drive path such as "c:/files/" is mapped like the
desktop program's paths. With a display the run is shown in a window.

Options:
  --no-window        no window, even with a display
  --close-when-done  close the window by itself when the run has ended
  --help             show this text and exit
  --version          show the version and exit

Environment:
  PLANT_SEED         a whole number that replaces the default random seed

Exit codes: 0 done (also when stopped), 1 bad input (arguments or files), 2 the folder or a file
could not be used, 3 nothing to simulate.
)";

}  // namespace

int main(int argc, char** argv) {
  if (simulator::answeredVersionOrHelp(argc, argv, kHelp)) return 0;
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
  // The desktop program's command line keeps an empty failure rate as two spaces in a row.
  if (auto plain = simulator::plainCommandLineArguments(GetCommandLineA()))
    args = std::move(*plain);
#endif
  const simulator::PlantOptions options = simulator::plantOptions(args);
#ifdef OSTREVAN_PLANT_WINDOW
  if (!options.noWindow && simulator::displayAvailable(std::getenv)) {
    // Qt sees the program's name only: the run's arguments are not Qt's options.
    return simulator::runPlantWithWindow(options.args, std::cerr, options.closeWhenDone, 1, argv);
  }
#endif
  return simulator::runPlant(options.args, std::cerr);
}
