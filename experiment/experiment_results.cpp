/*
 * Turns the recorded runs of each scenario into a summary, then orders the summaries by the chosen
 * measure.
 */
#include "experiment/experiment_results.h"

namespace experiment {

void rankResults(ExperimentResults& results) {
  results.ranking.clear();
  for (std::size_t s = 0; s < results.scenarios.size(); ++s) {
    std::vector<RunFigures> figures;
    if (s < results.runs.size()) {
      for (const RunRecord& run : results.runs[s]) figures.push_back(run.figures);
    }
    Summary summary = summarise(s, figures);
    // A failure reported by the runs takes precedence over the scenario's refusal.
    if (!results.scenarios[s].refusal.empty() && summary.failure.empty()) {
      summary.failure = results.scenarios[s].refusal;
    }
    results.ranking.push_back(std::move(summary));
  }
  rank(results.ranking, results.settings.measure);
}

}  // namespace experiment
