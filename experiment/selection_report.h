// What the sequential selection did, as the result documents and the terminal say it: the
// combination selected, the runs spent, and the runs a design fixed in advance would have spent.
#pragma once

#include <string>
#include <vector>

#include "experiment/scenario.h"
#include "experiment/selection.h"

namespace experiment {

// The "selection" member of experiment.json (an object, without the name).
std::string selectionJson(const SelectionSummary& selection,
                          const std::vector<Scenario>& scenarios);

// A paragraph for experiment.html.
std::string selectionHtml(const SelectionSummary& selection,
                          const std::vector<Scenario>& scenarios);

// One line for the terminal, ended by a line end.
std::string selectionLine(const SelectionSummary& selection,
                          const std::vector<Scenario>& scenarios);

}  // namespace experiment
