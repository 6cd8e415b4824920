// experiment.json: the settings, every combination as in experiment.csv, and every run with the
// seed and input files that repeat it with `plant`.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "experiment/experiment_results.h"
#include "experiment/plant_names.h"
#include "experiment/selection_report.h"
#include "simulator/json_text.h"
#include "simulator/number_text.h"
#include "simulator/version.h"

namespace experiment {

namespace {

// Also handed to list() as its show function for plantArguments, so it has to stay callable with a
// single string.
std::string text(const std::string& value) { return simulator::jsonText(value); }

std::string number(double value) { return simulator::exactText(value); }  // null when undefined

// The bounds come from the interval's own low() and high(), and each of the four figures passes
// through number(), so an undefined one becomes null and the object stays valid JSON.
std::string interval(const Interval& i) {
  return "{\"mean\": " + number(i.mean) + ", \"low\": " + number(i.low()) +
         ", \"high\": " + number(i.high()) + ", \"halfWidth\": " + number(i.halfWidth) + "}";
}

// What show returns is pasted in as it stands, so it must already be JSON: whole for numbers, text
// for strings. The values 3 and 7 shown by whole give "[3, 7]"; an empty vector gives "[]".
template <class T, class Show>
std::string list(const std::vector<T>& values, Show show) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + show(values[i]);
  return out + "]";
}

// std::to_string is overloaded, so its bare name cannot be passed to list(); this wrapper gives
// the template one function to deduce.
std::string whole(int v) { return std::to_string(v); }

// A machine's shares of the makespan; `used` false marks one no part of the combination uses.
std::string share(const ExperimentSettings& s, const MachineShare& m, bool used) {
  // The settings are const, so the name is looked up with find. A machine without an entry keeps
  // its "name" key, with an empty string as the value.
  const auto it = s.machineNames.find(m.machine);
  std::string out = "{\"machine\": " + std::to_string(m.machine) + ", \"name\": " +
                    text(it == s.machineNames.end() ? std::string() : it->second) +
                    ", \"busyShare\": " + number(m.busy()) + ", \"utilisation\": " +
                    number(m.working) + ", \"repairShare\": " + number(m.repair);
  // Written only for an unused machine: a reader must take a missing "idle" as false.
  if (!used) out += ", \"idle\": true";
  return out + "}";
}

// Part type k of the runs is the combination's k-th part number.
std::string partTypeMapping(const ExperimentSettings& s, const Scenario& scenario) {
  // The position in scenario.parts is the link: for parts 2 and 5, partType 1 is part 2 and
  // partType 2 is part 5. Reordering the parts would attach the runs' figures to the wrong part
  // numbers.
  std::string out = "[";
  for (std::size_t k = 0; k < scenario.parts.size(); ++k) {
    const auto it = s.partDescriptions.find(scenario.parts[k]);
    // The explicit std::string is needed because the conditional yields a plain char pointer,
    // which cannot be added to another literal.
    out += (k ? ", " : "") + std::string("{\"partType\": ") + std::to_string(k + 1) +
           ", \"part\": " + std::to_string(scenario.parts[k]) + ", \"description\": " +
           text(it == s.partDescriptions.end() ? std::string() : it->second) + "}";
  }
  return out + "]";
}

// The text has to describe the method that produced the differences, so the number of comparisons
// is taken from the ranking and the measure instead of being worked out here.
std::string comparisonMethod(const ExperimentResults& results) {
  if (results.settings.replications < 2) return "none: one replication gives no interval";
  return "paired-t interval of each combination's difference from the best over the "
         "replications both ran, Bonferroni-corrected over " +
         std::to_string(comparisonsWithBest(results.ranking, results.settings.measure)) +
         " comparisons";
}

// Seeds are written as decimal text: a 64-bit seed above 2^53 read as a double (JavaScript,
// jq) would come back as another seed, and another run.
std::string seedText(std::uint64_t seed) { return text(std::to_string(seed)); }

// Writes one object of a combination's "runs" list. It has two shapes: a failed run ends after its
// failure text, any other goes on with its figures, part types and machines. Optional members
// bring their own leading comma, so they can be left out without breaking the syntax.
void writeRun(std::ostringstream& out, const RunRecord& run, const Scenario& scenario) {
  const RunFigures& f = run.figures;
  out << "        {\"replication\": " << run.replication << ", \"seed\": " << seedText(run.seed)
      << ", \"key\": " << text(run.key);
  // A refused combination has no complete set of input files and arguments, so there is no command
  // that could repeat the run.
  if (scenario.refusal.empty())
    out << ", \"plantCommand\": " << text(plantCommand(scenario, run.seed));
  // This branch closes the object itself and returns; the figures are left out so that nobody
  // reads them as results.
  if (!f.ok()) {
    out << ", \"failure\": " << text(f.failure) << "}";
    return;
  }
  out << ", \"parts\": " << f.parts << ", \"makespan\": " << number(f.makespan)
      << ", \"throughput\": " << number(f.throughput())
      << ", \"meanFlowTime\": " << number(f.meanFlowTime()) << ",\n         \"partTypes\": [";
  // Vectors count from 0, while the part type numbers in the report and in meanFlowTime() count
  // from 1: k = 0 is written as partType 1 and asks for meanFlowTime(1). The part number is added
  // only while the scenario has a part at that position.
  for (std::size_t k = 0; k < f.finished.size(); ++k) {
    out << (k ? ", " : "") << "{\"partType\": " << k + 1;
    if (k < scenario.parts.size()) out << ", \"part\": " << scenario.parts[k];
    out << ", \"finished\": " << f.finished[k]
        << ", \"meanFlowTime\": " << number(f.meanFlowTime(static_cast<int>(k) + 1)) << "}";
  }
  out << "],\n         \"machines\": [";
  // workingTime decides how many machines are listed. A repairTime that is shorter counts as 0 for
  // the rest, but breakdowns must have an entry for each machine in workingTime.
  for (std::size_t m = 0; m < f.workingTime.size(); ++m) {
    out << (m ? ", " : "") << "{\"machine\": " << m + 1
        << ", \"workingTime\": " << number(f.workingTime[m])
        << ", \"utilisation\": " << number(f.utilisation(static_cast<int>(m) + 1))
        << ", \"repairTime\": " << number(m < f.repairTime.size() ? f.repairTime[m] : 0)
        << ", \"breakdowns\": " << f.breakdowns[m] << "}";
  }
  out << "]}";
}

}  // namespace

// Builds the document by hand in one stream, in ranking order. Each Summary carries an index,
// summary.scenario, that leads to both its scenario and its runs.
std::string jsonReport(const ExperimentResults& results) {
  const ExperimentSettings& s = results.settings;
  std::ostringstream out;
  out << "{\n  \"experiment\": {\"cell\": " << text(s.cell)
      << ", \"fewestTypes\": " << s.fewestTypes << ", \"mostTypes\": " << s.mostTypes
      << ", \"replications\": " << s.replications << ", \"parts\": " << s.parts
      << ", \"cellDescription\": " << text(s.cellDescription)
      << ", \"seed\": " << seedText(s.seed) << ", \"measure\": " << text(measureName(s.measure))
      << ", \"measureUnit\": " << text(measureUnit(s.measure))
      << ",\n    \"legalParts\": " << list(s.legalParts, whole)
      << ",\n    \"legalPartDescriptions\": "
      << list(s.legalParts, [&](int p) { return text(partLabel(s.partDescriptions, p)); })
      << ",\n    \"cellMachines\": "
      << list(s.cellMachines,
              [&](int m) {
                const auto it = s.machineNames.find(m);
                return "{\"machine\": " + std::to_string(m) + ", \"name\": " +
                       text(it == s.machineNames.end() ? std::string() : it->second) + "}";
              })
      << ",\n    \"units\": {\"throughput\": \"parts per unit of simulated time\", "
         "\"makespan\": \"units of simulated time\", \"meanFlowTime\": \"units of simulated "
         "time\", \"shares\": \"fraction of the makespan\"}"
      << ",\n    \"comparison\": " << text(comparisonMethod(results))
      << ", \"simulator\": " << text(simulator::kVersionLine)
      << ", \"complete\": " << (results.complete ? "true" : "false") << "},\n  \"combinations\": [";
  for (std::size_t c = 0; c < results.ranking.size(); ++c) {
    const Summary& summary = results.ranking[c];
    // The ranking is sorted differently from the scenarios, so c must not be used here: the
    // combination at c = 0 may well be scenario 4.
    const Scenario& scenario = results.scenarios[summary.scenario];
    // A combination counts as not distinguishable only if it was also compared; without the first
    // test, one that was never compared could appear to tie with the best.
    out << (c ? "," : "") << "\n    {\"rank\": " << summary.rank
        << ", \"partTypes\": " << list(scenario.parts, whole)
        << ", \"name\": " << text(scenario.name) << ",\n     \"partTypeMapping\": "
        << partTypeMapping(s, scenario) << ",\n     \"simulatedRuns\": " << summary.runs
        << ", \"failedRuns\": " << summary.failedRuns
        << ", \"best\": " << (summary.best ? "true" : "false")
        << ", \"comparedWithBest\": " << (summary.compared ? "true" : "false")
        << ", \"notDistinguishableFromBest\": "
        << (summary.compared && summary.indistinguishable ? "true" : "false");
    if (!summary.failure.empty()) out << ", \"failure\": " << text(summary.failure);
    out << ",\n     \"throughput\": " << interval(summary.throughput)
        << ",\n     \"makespan\": " << interval(summary.makespan)
        << ",\n     \"meanFlowTime\": " << interval(summary.flow) << ",\n     \"bottleneck\": ";
    // Unlike the optional members, "bottleneck" is kept as null when there is none. The bottleneck
    // is passed as used, so it gets no idle mark.
    if (summary.bottleneck) {
      out << share(s, summary.bottleneckShare, true);
    } else {
      out << "null";
    }
    // Without a comparison there is no difference or confidence to give, so both keys are left out
    // and "comparedWithBest" tells why.
    if (summary.compared) {
      out << ",\n     \"differenceFromBest\": " << interval(summary.difference)
          << ", \"comparisonConfidence\": " << number(summary.confidence);
    }
    out << ",\n     \"machines\": [";
    for (std::size_t m = 0; m < summary.machines.size(); ++m) {
      const MachineShare& machine = summary.machines[m];
      const bool used = std::find(scenario.machinesUsed.begin(), scenario.machinesUsed.end(),
                                  machine.machine) != scenario.machinesUsed.end();
      // prepare() fills machinesUsed as its last step, so a refused combination has an empty list
      // there. The refusal test keeps all its machines from being marked idle for that reason
      // alone.
      out << (m ? ", " : "") << share(s, machine, used || !scenario.refusal.empty());
    }
    out << "]";
    if (scenario.refusal.empty()) {
      out << ",\n     \"inputs\": " << text(inputFolderName(scenario))
          << ", \"plantArguments\": " << list(scenario.arguments, text);
    }
    out << ",\n     \"runs\": [";
    // Indexed by scenario, like the scenarios themselves, not by rank.
    const std::vector<RunRecord>& runs = results.runs[summary.scenario];
    for (std::size_t r = 0; r < runs.size(); ++r) {
      out << (r ? ",\n" : "\n");
      writeRun(out, runs[r], scenario);
    }
    // With no runs the list closes on the same line as "[]"; otherwise the bracket goes on a line
    // of its own below the last run.
    out << (runs.empty() ? "]}" : "\n     ]}");
  }
  out << "\n  ]";
  if (results.selection)
    out << ",\n  \"selection\": " << selectionJson(*results.selection, results.scenarios);
  out << "\n}\n";
  return out.str();
}

}  // namespace experiment
