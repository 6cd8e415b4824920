// What the window shows of a finished run, as text and numbers: the figures, the part types'
// and the machines' tables, the notes. Built from the same description and results as the
// result files, so the window shows what plantresults.txt and plantresults.json say. Plain C++,
// so that it can be checked without a screen.
#pragma once

#include <string>
#include <vector>

#include "simulator/run_description.h"
#include "simulator/run_results.h"

namespace simulator {

struct ShownNumber {
  std::string text;  // as the window shows it
  double value;      // the figure itself (NaN where it is undefined, as in the JSON's null)
};

struct ShownTable {
  std::vector<std::string> header;
  std::vector<std::vector<ShownNumber>> rows;  // a cell with a NaN value and a text is a remark
};

struct ResultsView {
  std::string heading;  // one line: finished or stopped, how many parts, how long it took
  std::vector<std::pair<std::string, ShownNumber>> figures;  // makespan, parts, throughput
  std::vector<std::string> notes;  // machines without a failure rate, part types left out, a stop
  ShownTable partTypes;            // part type, finished, mean flow time, max flow time
  ShownTable machines;  // machine, failure rate, steps, working time, utilisation %, breakdowns,
                        // repair time
  std::vector<double> utilisation;  // per machine, 0..1 (0 where undefined), for the bar chart
  std::vector<double> repairShare;  // per machine, repair time / makespan
};

ResultsView resultsView(const RunDescription& run, const RunResults& results, double seconds);

}  // namespace simulator
