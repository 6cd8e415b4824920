// The command line of `plant`:
//   plant DIR NTYPES NMACHINES NPARTS RATE1 ... RATEn      (n = NMACHINES)
// DIR is the folder of the input files (and of the results), NTYPES the number of part types,
// NMACHINES the highest machine number, NPARTS the number of parts to simulate, RATEi the
// failure rate of machine i in breakdowns per unit of working time.
//
// The desktop program passes on what its screens and tables hold, so a few arguments that make
// no run are still accepted here and left to the run to explain: NPARTS may be 0 or negative,
// NMACHINES may be 0 (its run table uses no machine), and an empty RATEi is a machine whose
// failure rate was never entered (no screen edits it): it never breaks down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/value_or_failure.h"

namespace simulator {

struct RunArguments {
  std::string folder;  // DIR as given
  int partTypes = 0;
  int machines = 0;
  std::int64_t parts = 0;
  std::vector<double> failureRates;      // index i-1 for machine i
  std::vector<int> machinesWithoutRate;  // machines whose RATEi was empty (rate 0), ascending
};

// `args` excludes the program name. Messages name the argument by its position.
ValueOrFailure<RunArguments> parseRunArguments(const std::vector<std::string>& args);

// A failure rate as the desktop program writes it: a decimal number with "." or "," as the
// separator (the user's locale decides), optionally with an exponent ("1E-05"). Negative
// numbers, infinities and anything else are refused.
ValueOrFailure<double> parseRate(const std::string& text);

}  // namespace simulator
