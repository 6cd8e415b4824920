// experiment.json: the settings, every combination as in experiment.csv, and every run with the
// seed and input files that repeat it with `plant`.
#include <cmath>
#include <sstream>

#include "experiment/experiment_results.h"
#include "experiment/selection_report.h"
#include "simulator/number_text.h"
#include "simulator/version.h"

namespace experiment {

namespace {

std::string text(const std::string& value) {
  std::string out = "\"";
  for (unsigned char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string number(double value) { return simulator::exactText(value); }  // null when undefined

std::string interval(const Interval& i) {
  return "{\"mean\": " + number(i.mean) + ", \"low\": " + number(i.low()) +
         ", \"high\": " + number(i.high()) + ", \"halfWidth\": " + number(i.halfWidth) + "}";
}

template <class T, class Show>
std::string list(const std::vector<T>& values, Show show) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + show(values[i]);
  return out + "]";
}

std::string whole(int v) { return std::to_string(v); }

void writeRun(std::ostringstream& out, const RunRecord& run) {
  const RunFigures& f = run.figures;
  out << "        {\"replication\": " << run.replication << ", \"seed\": " << run.seed
      << ", \"key\": " << text(run.key);
  if (!f.ok()) {
    out << ", \"failure\": " << text(f.failure) << "}";
    return;
  }
  out << ", \"parts\": " << f.parts << ", \"makespan\": " << number(f.makespan)
      << ", \"throughput\": " << number(f.throughput())
      << ", \"meanFlowTime\": " << number(f.meanFlowTime()) << ",\n         \"partTypes\": [";
  for (std::size_t k = 0; k < f.finished.size(); ++k) {
    out << (k ? ", " : "") << "{\"partType\": " << k + 1 << ", \"finished\": " << f.finished[k]
        << ", \"meanFlowTime\": " << number(f.meanFlowTime(static_cast<int>(k) + 1)) << "}";
  }
  out << "],\n         \"machines\": [";
  for (std::size_t m = 0; m < f.workingTime.size(); ++m) {
    out << (m ? ", " : "") << "{\"machine\": " << m + 1
        << ", \"workingTime\": " << number(f.workingTime[m])
        << ", \"utilisation\": " << number(f.utilisation(static_cast<int>(m) + 1))
        << ", \"breakdowns\": " << f.breakdowns[m] << "}";
  }
  out << "]}";
}

}  // namespace

std::string jsonReport(const ExperimentResults& results) {
  const ExperimentSettings& s = results.settings;
  std::ostringstream out;
  out << "{\n  \"experiment\": {\"cell\": " << text(s.cell)
      << ", \"fewestTypes\": " << s.fewestTypes << ", \"mostTypes\": " << s.mostTypes
      << ", \"replications\": " << s.replications << ", \"parts\": " << s.parts
      << ", \"seed\": " << s.seed << ", \"measure\": " << text(measureName(s.measure))
      << ",\n    \"legalParts\": " << list(s.legalParts, whole)
      << ", \"simulator\": " << text(simulator::kVersionLine)
      << ", \"complete\": " << (results.complete ? "true" : "false") << "},\n  \"combinations\": [";
  for (std::size_t c = 0; c < results.ranking.size(); ++c) {
    const Summary& summary = results.ranking[c];
    const Scenario& scenario = results.scenarios[summary.scenario];
    out << (c ? "," : "") << "\n    {\"rank\": " << summary.rank
        << ", \"partTypes\": " << list(scenario.parts, whole)
        << ", \"name\": " << text(scenario.name) << ", \"simulatedRuns\": " << summary.runs
        << ", \"failedRuns\": " << summary.failedRuns
        << ", \"best\": " << (summary.best ? "true" : "false")
        << ", \"notDistinguishableFromBest\": " << (summary.indistinguishable ? "true" : "false");
    if (!summary.failure.empty()) out << ", \"failure\": " << text(summary.failure);
    out << ",\n     \"throughput\": " << interval(summary.throughput)
        << ",\n     \"makespan\": " << interval(summary.makespan)
        << ",\n     \"meanFlowTime\": " << interval(summary.flow) << ",\n     \"bottleneck\": ";
    if (summary.bottleneck) {
      out << "{\"machine\": " << summary.bottleneck
          << ", \"utilisation\": " << number(summary.bottleneckUtilisation) << "}";
    } else {
      out << "null";
    }
    out << ", \"utilisation\": " << list(summary.utilisation, number);
    if (scenario.refusal.empty()) {
      out << ",\n     \"inputs\": " << text(inputFolderName(scenario))
          << ", \"plantArguments\": " << list(scenario.arguments, text);
    }
    out << ",\n     \"runs\": [";
    const std::vector<RunRecord>& runs = results.runs[summary.scenario];
    for (std::size_t r = 0; r < runs.size(); ++r) {
      out << (r ? ",\n" : "\n");
      writeRun(out, runs[r]);
    }
    out << (runs.empty() ? "]}" : "\n     ]}");
  }
  out << "\n  ]";
  if (results.selection)
    out << ",\n  \"selection\": " << selectionJson(*results.selection, results.scenarios);
  out << "\n}\n";
  return out.str();
}

}  // namespace experiment
