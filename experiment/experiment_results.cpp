#include "experiment/experiment_results.h"

#include <cmath>

#include "experiment/plant_names.h"

namespace experiment {

void rankResults(ExperimentResults& results) {
  results.ranking.clear();
  for (std::size_t s = 0; s < results.scenarios.size(); ++s) {
    std::vector<RunFigures> figures;
    std::vector<int> replications;
    if (s < results.runs.size()) {
      for (const RunRecord& run : results.runs[s]) {
        figures.push_back(run.figures);
        replications.push_back(run.replication);
      }
    }
    Summary summary = summarise(s, figures, replications, results.settings.cellMachines);
    if (!results.scenarios[s].refusal.empty() && summary.failure.empty()) {
      summary.failure = results.scenarios[s].refusal;
    }
    results.ranking.push_back(std::move(summary));
  }
  rank(results.ranking, results.settings.measure);
}

bool anySimulated(const ExperimentResults& results) {
  for (const Summary& s : results.ranking) {
    if (s.runs > 0) return true;
  }
  return false;
}

std::string plantCommand(const Scenario& scenario, std::uint64_t seed) {
  std::string command = "PLANT_SEED=" + std::to_string(seed) + " plant " + inputFolderName(scenario);
  for (const std::string& argument : scenario.arguments) command += " " + argument;
  return command;
}

std::string partsNamed(const ExperimentSettings& settings, const Scenario& scenario) {
  std::string text;
  for (std::size_t i = 0; i < scenario.parts.size(); ++i)
    text += (i ? ", " : "") + partLabel(settings.partDescriptions, scenario.parts[i]);
  return text;
}

}  // namespace experiment
