/*
 * Turns the runs of each scenario into a ranked list of summaries and puts the outcome into words.
 * rankResults has to run first, because anySimulated and verdictText read the ranking it fills,
 * and verdictText expects the best summary at the front. A summary points back to its scenario by
 * index, so the scenarios must keep their order once ranked.
 */
#include "experiment/experiment_results.h"

#include <cmath>
#include <cstdio>

#include "experiment/plant_names.h"

namespace experiment {

void rankResults(ExperimentResults& results) {
  results.ranking.clear();
  for (std::size_t s = 0; s < results.scenarios.size(); ++s) {
    std::vector<RunFigures> figures;
    std::vector<int> replications;
    // A scenario without a run list still gets a summary from empty figures, so the ranking holds
    // one entry per scenario.
    if (s < results.runs.size()) {
      for (const RunRecord& run : results.runs[s]) {
        figures.push_back(run.figures);
        replications.push_back(run.replication);
      }
    }
    Summary summary = summarise(s, figures, replications, results.settings.cellMachines);
    // The refusal only fills a gap: a failure that summarise found itself is kept.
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
  // The separator goes before each label but the first, so parts 2 and 5 give the two labels with
  // one comma between them.
  for (std::size_t i = 0; i < scenario.parts.size(); ++i)
    text += (i ? ", " : "") + partLabel(settings.partDescriptions, scenario.parts[i]);
  return text;
}

std::string verdictText(const ExperimentResults& results) {
  const Measure measure = results.settings.measure;
  if (results.ranking.empty() || !results.ranking.front().best)
    return "no combination could be simulated; the ranking says why for each";
  const Summary& best = results.ranking.front();
  const Scenario& scenario = results.scenarios[best.scenario];
  const Interval& i = best.of(measure);
  int ties = 0;
  for (const Summary& s : results.ranking) ties += s.compared && s.indistinguishable ? 1 : 0;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.6g", i.mean);
  std::string text = "best: " + scenario.name + " (" + partsNamed(results.settings, scenario) +
                     "), " + measureTitle(measure) + " " + buffer + " " + measureUnit(measure);
  if (i.defined()) {
    std::snprintf(buffer, sizeof buffer, " (95 %% interval %.6g to %.6g)", i.low(), i.high());
    text += buffer;
  }
  const std::string comparisons =
      " (paired comparison, Bonferroni over " +
      std::to_string(comparisonsWithBest(results.ranking, measure)) + " comparisons)";
  // The cases without a comparison come first, because there zero ties would otherwise read as
  // every other combination being worse.
  if (comparisonsWithBest(results.ranking, measure) == 0) {
    text += "; no other combination has figures to compare it with";
  } else if (results.settings.replications < 2) {
    text += "; one replication gives no intervals: run two or more to compare";
  } else if (ties == 0) {
    text += "; every other combination is worse" + comparisons;
  } else {
    text += "; " + std::to_string(ties) + (ties == 1 ? " other is" : " others are") +
            " not distinguishable from it" + comparisons;
  }
  return text;
}

}  // namespace experiment
