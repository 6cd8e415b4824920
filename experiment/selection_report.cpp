/*
 * Words one SelectionSummary in three ways: a JSON object, an HTML paragraph and a terminal line.
 * The scenarios must be in the order in which the selection numbered its combinations, because the
 * selected index and the replication counts are looked up by position. The paragraph and the line
 * share the rounded saving, while the JSON gives the two run counts it comes from.
 */
#include "experiment/selection_report.h"

#include <sstream>

#include "simulator/number_text.h"

namespace experiment {

namespace {

// Gives an empty name when nothing was selected; the callers test for that first and word the case
// themselves.
std::string selectedName(const SelectionSummary& selection,
                         const std::vector<Scenario>& scenarios) {
  return selection.selected ? scenarios[*selection.selected].name : std::string();
}

// Runs saved against the fixed design, in whole percent.
int savedPercent(const SelectionSummary& selection) {
  // The fixed design is zero when no run was made, and dividing by it would give no usable number.
  if (selection.fixedDesignRuns == 0) return 0;
  const double saved =
      1.0 - static_cast<double>(selection.runs) / static_cast<double>(selection.fixedDesignRuns);
  // The cast cuts toward zero, so half a percent is added away from zero first: 130 runs against
  // 200 save 0.35, and 35.5 becomes 35.
  return static_cast<int>(saved * 100 + (saved >= 0 ? 0.5 : -0.5));
}

}  // namespace

std::string selectionJson(const SelectionSummary& selection,
                          const std::vector<Scenario>& scenarios) {
  std::ostringstream out;
  out << "{\"procedure\": \"KN\", \"indifference\": "
      << simulator::exactText(selection.settings.indifference)
      << ", \"confidence\": " << simulator::exactText(selection.settings.confidence)
      << ", \"firstStage\": " << selection.settings.firstStage << ", \"selected\": ";
  // An unquoted null lets a reader tell "none selected" from any name.
  if (selection.selected)
    out << "\"" << selectedName(selection, scenarios) << "\"";
  else
    out << "null";
  out << ", \"stopped\": " << (selection.stopped ? "true" : "false")
      << ", \"runs\": " << selection.runs << ", \"fixedDesignRuns\": " << selection.fixedDesignRuns
      << ", \"replications\": {";
  // Names stand between the quotes as they are, which suits numbers joined by "-"; a name with a
  // quote or backslash would need escaping.
  for (std::size_t c = 0; c < scenarios.size(); ++c)
    out << (c ? ", " : "") << "\"" << scenarios[c].name << "\": " << selection.replications[c];
  out << "}}";
  return out.str();
}

std::string selectionHtml(const SelectionSummary& selection,
                          const std::vector<Scenario>& scenarios) {
  std::ostringstream out;
  out << "<p class=\"verdict\">Selected by the sequential procedure KN (indifference "
      << simulator::readableText(selection.settings.indifference, 6) << ", confidence "
      << simulator::readableText(selection.settings.confidence, 6) << ", first stage "
      << selection.settings.firstStage << " replications): ";
  if (selection.selected) {
    out << "<b>" << selectedName(selection, scenarios) << "</b>, the best or within the "
        << "indifference of it. ";
  } else {
    // With nothing selected there are two cases: the experiment was stopped, or no combination was
    // left in the contest.
    out << (selection.stopped ? "stopped before it could select. "
                              : "no combination could be "
                                "simulated. ");
  }
  out << selection.runs
      << " runs spent; giving every combination as many replications as the "
         "selected one got would have spent "
      << selection.fixedDesignRuns << " (" << savedPercent(selection) << "&nbsp;% saved).</p>\n";
  return out.str();
}

std::string selectionLine(const SelectionSummary& selection,
                          const std::vector<Scenario>& scenarios) {
  std::ostringstream out;
  // Here "none" covers both a stop and a contest without survivors.
  out << "selected: " << (selection.selected ? selectedName(selection, scenarios) : "none") << "; "
      << selection.runs << " runs spent, a fixed design " << selection.fixedDesignRuns << " ("
      << savedPercent(selection) << " % saved)\n";
  return out.str();
}

}  // namespace experiment
