// The three result documents of a run: a text report, the same figures as JSON, and an SVG
// picture with the Gantt chart (breakdowns marked) and the machines' utilisation.
#pragma once

#include <string>

#include "simulator/run_description.h"
#include "simulator/run_results.h"

namespace simulator {

std::string textReport(const RunDescription& run, const RunResults& results);
std::string jsonReport(const RunDescription& run, const RunResults& results);
std::string svgChart(const RunDescription& run, const RunResults& results);

}  // namespace simulator
