// Reading what a simulator program left in its folder: the result file of the contract in
// docs/simulator-programs.md, turned into the figures of one run.
#pragma once

#include <string>

#include "experiment/failure.h"
#include "experiment/run_figures.h"

namespace experiment {

inline constexpr char kProgramResultsName[] = "plantresults.json";

// The figures in the text of a results file; or what is missing or wrong in it, as a clause
// ("partTypes[2].finished is not a whole number").
Outcome<RunFigures> figuresFromResults(const std::string& json);

}  // namespace experiment
