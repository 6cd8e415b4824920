// experiment.csv: one row per combination, best first, numbers in full precision.
#include <cmath>
#include <sstream>

#include "experiment/experiment_results.h"
#include "simulator/number_text.h"

namespace experiment {

namespace {

// A number, or an empty field where it is not defined.
std::string field(double value) {
  return std::isfinite(value) ? simulator::exactText(value) : std::string();
}

// A text field, quoted when it holds a separator, a quote or a line end.
std::string quoted(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

std::string csvReport(const ExperimentResults& results) {
  std::ostringstream out;
  out << "rank,part_types,runs,failed_runs,"
         "throughput_mean,throughput_low,throughput_high,"
         "makespan_mean,makespan_low,makespan_high,"
         "flow_time_mean,flow_time_low,flow_time_high,"
         "bottleneck_machine,bottleneck_utilisation,best,not_distinguishable_from_best,failure\r\n";
  for (const Summary& s : results.ranking) {
    out << s.rank << ',' << results.scenarios[s.scenario].name << ',' << s.runs << ','
        << s.failedRuns;
    for (const Interval* i : {&s.throughput, &s.makespan, &s.flow}) {
      out << ',' << field(i->mean) << ',' << field(i->low()) << ',' << field(i->high());
    }
    out << ',' << (s.bottleneck ? std::to_string(s.bottleneck) : std::string()) << ','
        << (s.bottleneck ? field(s.bottleneckUtilisation) : std::string()) << ','
        << (s.best ? "yes" : "no") << ',' << (s.indistinguishable ? "yes" : "no") << ','
        << quoted(s.failure) << "\r\n";
  }
  return out.str();
}

}  // namespace experiment
