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

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << simulator::kVersionLine << "\n";
    return 0;
  }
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
