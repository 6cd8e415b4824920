// experiment.csv: one row per combination, best first, numbers in full precision. Every row says
// whether the experiment was complete, so a row read alone cannot pass for a finished result;
// seeds are decimal text inside the command that repeats a run.
#include <cmath>
#include <sstream>

#include "experiment/experiment_results.h"
#include "experiment/plant_names.h"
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
  const ExperimentSettings& settings = results.settings;
  std::ostringstream out;
  out << "rank,part_types,runs,failed_runs,"
         "throughput_mean,throughput_low,throughput_high,"
         "makespan_mean,makespan_low,makespan_high,"
         "flow_time_mean,flow_time_low,flow_time_high,"
         "bottleneck_machine,bottleneck_busy_share,best,not_distinguishable_from_best,failure,"
         "part_type_mapping,bottleneck_name,bottleneck_working_share,bottleneck_repair_share,"
         "difference_from_best_mean,difference_from_best_low,difference_from_best_high,"
         "comparison_confidence,compared_with_best,cell,cell_description,experiment_seed,"
         "replication_1_seed,replication_1_command,experiment_complete\r\n";
  for (const Summary& s : results.ranking) {
    const Scenario& scenario = results.scenarios[s.scenario];
    out << s.rank << ',' << scenario.name << ',' << s.runs << ',' << s.failedRuns;
    for (const Interval* i : {&s.throughput, &s.makespan, &s.flow}) {
      out << ',' << field(i->mean) << ',' << field(i->low()) << ',' << field(i->high());
    }
    out << ',' << (s.bottleneck ? std::to_string(s.bottleneck) : std::string()) << ','
        << (s.bottleneck ? field(s.bottleneckShare.busy()) : std::string()) << ','
        << (s.best ? "yes" : "no") << ',' << (s.indistinguishable && s.compared ? "yes" : "no")
        << ',' << quoted(s.failure);
    std::string mapping;
    for (std::size_t k = 0; k < scenario.parts.size(); ++k) {
      mapping += (k ? "; " : "") + std::string("type ") + std::to_string(k + 1) + " = part " +
                 partLabel(settings.partDescriptions, scenario.parts[k]);
    }
    out << ',' << quoted(mapping) << ','
        << (s.bottleneck ? quoted(machineLabel(settings.machineNames, s.bottleneck)) : "") << ','
        << (s.bottleneck ? field(s.bottleneckShare.working) : std::string()) << ','
        << (s.bottleneck ? field(s.bottleneckShare.repair) : std::string());
    const Interval& d = s.difference;
    out << ',' << (s.compared ? field(d.mean) : std::string()) << ','
        << (s.compared ? field(d.low()) : std::string()) << ','
        << (s.compared ? field(d.high()) : std::string()) << ','
        << (s.compared ? field(s.confidence) : std::string()) << ','
        << (s.best ? "best" : s.compared ? "yes" : "no") << ',' << quoted(settings.cell) << ','
        << quoted(settings.cellDescription) << ',' << settings.seed;
    const std::vector<RunRecord>& runs = results.runs[s.scenario];
    const RunRecord* first = nullptr;
    for (const RunRecord& run : runs) {
      if (run.replication == 1) first = &run;
    }
    if (first && scenario.refusal.empty()) {
      out << ',' << first->seed << ',' << quoted(plantCommand(scenario, first->seed));
    } else {
      out << ",,";
    }
    out << ',' << (results.complete ? "yes" : "no, stopped before every run was done") << "\r\n";
  }
  return out.str();
}

}  // namespace experiment
