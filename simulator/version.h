// The line `plant --version` and `clear --version` print. The install script looks for it in
// files already in the simulator's folder, to tell an earlier copy of these programs (which it
// replaces) from another simulator (which it leaves alone).
#pragma once

#include <iostream>
#include <string_view>

namespace simulator {

inline constexpr char kVersionLine[] = "ostrevan-stand-in-simulator 1.0";

// Answers a lone `--version` (the line above) or `--help`/`-h` (`help`) on standard output, as
// both programs do before anything else; true when it did, and the program then exits 0.
inline bool answeredVersionOrHelp(int argc, char** argv, const char* help) {
  if (argc != 2) return false;
  const std::string_view arg = argv[1];
  if (arg == "--version") {
    std::cout << kVersionLine << "\n";
    return true;
  }
  if (arg == "--help" || arg == "-h") {
    std::cout << help;
    return true;
  }
  return false;
}

}  // namespace simulator
