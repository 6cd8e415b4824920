// Reading and checking one part type's two input files, whose names and format are written once,
// with the desktop program's writer (plant_run/input_files.h), in docs/input-files.md.
// Everything that a simulation relies on is checked here, so that the simulation itself never
// meets a state, machine or time it cannot handle.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "simulator/cell.h"
#include "simulator/value_or_failure.h"

namespace simulator {

inline constexpr int kMaxMachines = 30;  // a machine mask must stay a positive 32-bit number

// The optional file that says which part each part type stands for: line k is part type k's
// part number and description ("2 Bushing"). Only the reports read it; the run does not.
inline constexpr char kPartTypeFileName[] = "parttypes.txt";

std::string plantStateFileName(int partType);   // "partplantstate<k>.txt"
std::string processPlanFileName(int partType);  // "partprocessplan<k>.txt"

// Checks both files' contents and builds the part type. The names are used in messages. A part
// type without steps (plant-state "10,0,99,0" and an empty process plan) has no plans; an empty
// process plan beside a plant state that lists steps is refused.
ValueOrFailure<PartType> readPartType(std::string_view plantState,
                                      const std::string& plantStateName,
                                      std::string_view processPlan,
                                      const std::string& processPlanName, int machines);

// Gives the content of the input file at `path`, or why it cannot be had.
using InputFileReader = std::function<ValueOrFailure<std::string>(const std::string& path)>;

// Reads a whole input file from the disk (refusing one far too long to be an input file).
ValueOrFailure<std::string> readInputFile(const std::string& path);

// Reads part types 1..count from `folder` (ending in a separator) through `read`: from the disk
// by default, or from contents held elsewhere (an experiment keeps each combination's files in
// memory), the paths then only naming the files in messages.
ValueOrFailure<std::vector<PartType>> readPartTypes(const std::string& folder, int count,
                                                    int machines,
                                                    const InputFileReader& read = readInputFile);

}  // namespace simulator
