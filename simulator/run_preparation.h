// From a read command line to what one run simulates: the cell, what the reports repeat of the
// run, and, where the run makes nothing, the reason in words.
//
// The desktop program passes on whatever its screens and tables hold, so a run can be without
// anything to simulate: no parts asked for (0 or a negative number), no machine (its run table
// uses none), or no part type with steps. That is not bad input but a run with nothing in it; it
// is told apart from a refusal, which names a fault in an argument or a file. A part type
// without steps is left out and the others run; a machine without a failure rate never breaks
// down. Both are listed in the description, so the reports say so.
//
// Every program that simulates from the desktop program's files comes through here, so they
// all make the same run of the same input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/cell.h"
#include "simulator/input_files.h"
#include "simulator/run_arguments.h"
#include "simulator/run_description.h"
#include "simulator/value_or_failure.h"

namespace simulator {

struct PreparedRun {
  Cell cell;
  RunDescription description;
  std::vector<std::string> inputFiles;  // the files read, in the order read
  std::string nothingToSimulate;        // why the run makes nothing; empty when it makes parts
  bool simulates() const { return nothingToSimulate.empty(); }
};

// Reads and checks the input files of `arguments` in `folder` (the local folder, ending in a
// separator) through `read` (from the disk unless told otherwise). An ErrorMessage is a refusal
// of a file; "nothing to simulate" is a PreparedRun.
ValueOrFailure<PreparedRun> prepareRun(const RunArguments& arguments, const std::string& folder,
                                       std::uint64_t seed,
                                       const InputFileReader& read = readInputFile);

// "3", "3 and 5", "1, 2 and 4".
std::string listedNumbers(const std::vector<int>& numbers);

}  // namespace simulator
