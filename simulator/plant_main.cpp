#include <iostream>

#include "simulator/programs.h"

int main(int argc, char** argv) {
  return simulator::runPlant(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
