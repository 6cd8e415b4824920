#include <cstdlib>
#include <iostream>
#include <string>

#include "simulator/plant_options.h"
#include "simulator/programs.h"
#include "simulator/version.h"
#ifdef OSTREVAN_PLANT_WINDOW
#include "simulator/window/window_run.h"
#endif

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << simulator::kVersionLine << "\n";
    return 0;
  }
  const simulator::PlantOptions options = simulator::plantOptions(std::vector<std::string>(argv + 1, argv + argc));
#ifdef OSTREVAN_PLANT_WINDOW
  if (!options.noWindow && simulator::displayAvailable(std::getenv)) {
    // Qt sees the program's name only: the run's arguments are not Qt's options.
    return simulator::runPlantWithWindow(options.args, std::cerr, options.closeWhenDone, 1, argv);
  }
#endif
  return simulator::runPlant(options.args, std::cerr);
}
