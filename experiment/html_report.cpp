// experiment.html: one self-contained page (no script, no outside file): what was run, the
// ranking as a bar chart with the 95 % intervals as whiskers and as a table, best first, and the
// utilisation of every machine for the best few combinations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "experiment/experiment_results.h"
#include "experiment/selection_report.h"
#include "simulator/version.h"

namespace experiment {

namespace {

constexpr std::size_t kUtilisationShown = 3;  // combinations whose machines are drawn

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Four significant digits, no exponent: 0.08641, 3.142, 12346; "–" where undefined.
std::string shown(double value) {
  if (!std::isfinite(value)) return "&ndash;";
  const double magnitude = std::fabs(value);
  const int decimals =
      magnitude == 0 ? 0
                     : std::clamp(3 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 8);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string percent(double share) {
  if (!std::isfinite(share)) return "&ndash;";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f&nbsp;%%", share * 100);
  return buffer;
}

std::string coordinate(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

std::string intervalText(const Interval& i) {
  if (std::isnan(i.mean)) return "&ndash;";
  if (std::isnan(i.halfWidth)) return shown(i.mean);
  return shown(i.mean) + " <span class=\"pm\">&plusmn;&nbsp;" + shown(i.halfWidth) + "</span>";
}

// A step for the axis: 1, 2 or 5 times a power of ten, giving about five ticks up to `top`.
double tickStep(double top) {
  const double rough = top / 5;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

std::string className(const Summary& s) {
  return s.best ? "best" : s.indistinguishable ? "tie" : "worse";
}

// Horizontal bars, one per combination, with the interval as a whisker.
std::string rankingChart(const ExperimentResults& results) {
  const Measure measure = results.settings.measure;
  double top = 0;
  for (const Summary& s : results.ranking) {
    const Interval& i = s.of(measure);
    if (std::isfinite(i.mean)) top = std::max(top, i.mean);
    if (i.defined()) top = std::max(top, i.high());
  }
  if (top <= 0) top = 1;
  const double step = tickStep(top);
  top = std::ceil(top / step) * step;
  const double left = 110, width = 560, row = 22, head = 10;
  const double height = head + row * static_cast<double>(results.ranking.size()) + 34;
  const auto x = [&](double v) { return left + width * v / top; };
  std::ostringstream svg;
  svg << "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + width + 30
      << "\" height=\"" << height << "\" role=\"img\" aria-label=\"" << measureTitle(measure)
      << " by combination\">\n";
  const double axisY = head + row * static_cast<double>(results.ranking.size());
  // Tick labels with as many decimals as the step needs: 0, 0.1, 0.2 rather than 0.1000.
  const int tickDecimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  for (int n = 0; n * step <= top * (1 + 1e-9); ++n) {
    const double t = n * step;
    char label[32];
    std::snprintf(label, sizeof label, "%.*f", tickDecimals, t);
    svg << "<line class=\"grid\" x1=\"" << coordinate(x(t)) << "\" y1=\"" << head << "\" x2=\""
        << coordinate(x(t)) << "\" y2=\"" << axisY << "\"/><text class=\"tick\" x=\""
        << coordinate(x(t)) << "\" y=\"" << axisY + 14 << "\">" << label << "</text>\n";
  }
  svg << "<text class=\"axis\" x=\"" << left + width / 2 << "\" y=\"" << axisY + 30 << "\">"
      << measureTitle(measure) << " (mean, whiskers: 95&nbsp;% interval)</text>\n";
  for (std::size_t r = 0; r < results.ranking.size(); ++r) {
    const Summary& s = results.ranking[r];
    const Interval& i = s.of(measure);
    const double y = head + row * static_cast<double>(r);
    svg << "<text class=\"label\" x=\"" << left - 8 << "\" y=\"" << y + 15 << "\">"
        << escaped(results.scenarios[s.scenario].name) << "</text>";
    if (std::isfinite(i.mean)) {
      svg << "<rect class=\"" << className(s) << "\" x=\"" << left << "\" y=\"" << y + 4
          << "\" width=\"" << coordinate(std::max(0.0, x(i.mean) - left)) << "\" height=\""
          << row - 8 << "\"/>";
    } else {
      svg << "<text class=\"none\" x=\"" << left + 6 << "\" y=\"" << y + 15 << "\">"
          << (s.failedRuns > 0 ? "failed, see the table" : "no run done yet") << "</text>";
    }
    if (i.defined() && i.halfWidth > 0) {
      const double mid = y + row / 2;
      svg << "<path class=\"whisker\" d=\"M" << coordinate(x(i.low())) << ' ' << mid << "H"
          << coordinate(x(i.high())) << "M" << coordinate(x(i.low())) << ' ' << mid - 5 << "v10M"
          << coordinate(x(i.high())) << ' ' << mid - 5 << "v10\"/>";
    }
    svg << "\n";
  }
  svg << "<line class=\"axisline\" x1=\"" << left << "\" y1=\"" << head << "\" x2=\"" << left
      << "\" y2=\"" << axisY << "\"/>\n</svg>\n";
  return svg.str();
}

// Utilisation of each machine for the best few combinations, as grouped columns.
std::string utilisationChart(const ExperimentResults& results,
                             const std::vector<const Summary*>& shownOnes) {
  std::size_t machines = 0;
  for (const Summary* s : shownOnes) machines = std::max(machines, s->utilisation.size());
  if (machines == 0) return std::string();
  const double left = 50, plot = 180, head = 12,
               group = 26.0 * static_cast<double>(shownOnes.size()) + 16;
  const double width = left + group * static_cast<double>(machines) + 10;
  std::ostringstream svg;
  svg << "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
      << "\" height=\"" << head + plot + 40
      << "\" role=\"img\" aria-label=\"utilisation per machine\">\n";
  for (int p = 0; p <= 100; p += 25) {
    const double y = head + plot * (1 - p / 100.0);
    svg << "<line class=\"grid\" x1=\"" << left << "\" y1=\"" << coordinate(y) << "\" x2=\""
        << width - 10 << "\" y2=\"" << coordinate(y) << "\"/><text class=\"ytick\" x=\"" << left - 6
        << "\" y=\"" << coordinate(y + 4) << "\">" << p << "&nbsp;%</text>\n";
  }
  for (std::size_t m = 0; m < machines; ++m) {
    const double gx = left + group * static_cast<double>(m) + 8;
    for (std::size_t c = 0; c < shownOnes.size(); ++c) {
      const std::vector<double>& u = shownOnes[c]->utilisation;
      const double share = m < u.size() && std::isfinite(u[m]) ? std::clamp(u[m], 0.0, 1.0) : 0;
      svg << "<rect class=\"series" << c << "\" x=\""
          << coordinate(gx + 26.0 * static_cast<double>(c)) << "\" y=\""
          << coordinate(head + plot * (1 - share)) << "\" width=\"22\" height=\""
          << coordinate(plot * share) << "\"><title>"
          << escaped(results.scenarios[shownOnes[c]->scenario].name) << ", machine " << m + 1
          << ": " << percent(share) << "</title></rect>";
    }
    svg << "<text class=\"tick\" x=\"" << coordinate(gx + (group - 16) / 2) << "\" y=\""
        << head + plot + 16 << "\">M" << m + 1 << "</text>\n";
  }
  svg << "<text class=\"axis\" x=\"" << coordinate(left + (width - left) / 2) << "\" y=\""
      << head + plot + 34 << "\">machine (mean utilisation over the runs)</text>\n</svg>\n";
  return svg.str();
}

const char kStyle[] =
    R"(body{font-family:"Liberation Sans",Arial,sans-serif;margin:24px 32px;color:#222;max-width:1100px}
h1{font-size:22px;margin:0 0 6px}h2{font-size:17px;margin:28px 0 8px}
p{margin:4px 0 8px;line-height:1.4}.setup{color:#555}.verdict{font-size:15px}
.incomplete{background:#fff3cd;border:1px solid #e0c36a;padding:6px 10px}
table{border-collapse:collapse;font-size:13px}th,td{padding:4px 9px;border-bottom:1px solid #ddd;text-align:right;white-space:nowrap}
th{background:#f2f2f2;border-bottom:2px solid #bbb}td.name,th.name{text-align:left;font-weight:bold}td.note,th.note{text-align:left;white-space:normal}td.note{color:#555}
tr.best td{background:#e3f1e0}tr.tie td.note{color:#2d6a1f}.pm{color:#777}
svg text{font-family:"Liberation Sans",Arial,sans-serif;font-size:12px}
.label{text-anchor:end}.tick{text-anchor:middle;fill:#555}.ytick{text-anchor:end;fill:#555}.axis{text-anchor:middle;fill:#333}
.none{fill:#888;font-style:italic}.grid{stroke:#e4e4e4}.axisline{stroke:#888}.whisker{stroke:#222;stroke-width:1.5;fill:none}
rect.best{fill:#2e7d32}rect.tie{fill:#8bc48a}rect.worse{fill:#b8b8b8}
.series0{fill:#2e7d32}.series1{fill:#1f77b4}.series2{fill:#ff9f1c}
.key span{display:inline-block;width:12px;height:12px;margin:0 4px 0 14px;vertical-align:-1px}
.legend{font-size:13px;color:#444})";

}  // namespace

std::string htmlReport(const ExperimentResults& results) {
  const ExperimentSettings& s = results.settings;
  const Measure measure = s.measure;
  std::ostringstream page;
  std::string types = std::to_string(s.fewestTypes);
  if (s.mostTypes != s.fewestTypes) types += " to " + std::to_string(s.mostTypes);
  std::string legal;
  for (std::size_t i = 0; i < s.legalParts.size(); ++i)
    legal += (i ? ", " : "") + std::to_string(s.legalParts[i]);

  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Part mix "
          "for cell "
       << escaped(s.cell) << "</title>\n<style>\n"
       << kStyle << "\n</style>\n</head>\n<body>\n";
  page << "<h1>Which part mix should cell " << escaped(s.cell) << " run?</h1>\n";
  page << "<p class=\"setup\">Every combination of " << types << " of the cell's "
       << s.legalParts.size() << " legal part types (" << legal << "), " << results.scenarios.size()
       << " combinations; " << s.replications << " replications of " << s.parts
       << " parts each, replication <i>i</i> with the same "
       << "random numbers in every combination (seed " << s.seed << "); ranked by "
       << measureTitle(measure)
       << (higherIsBetter(measure) ? " (higher is better)" : " (lower is better)") << ".</p>\n";
  if (!results.complete) {
    page << "<p class=\"incomplete\">The experiment was stopped before all its runs were done: the "
            "figures below "
            "are those of the finished runs. Run the same command again to finish it.</p>\n";
  }

  const Summary* best =
      results.ranking.empty() || !results.ranking.front().best ? nullptr : &results.ranking.front();
  if (best) {
    int ties = 0;
    for (const Summary& r : results.ranking) ties += r.indistinguishable ? 1 : 0;
    const Interval& i = best->of(measure);
    page << "<p class=\"verdict\">Best: <b>" << escaped(results.scenarios[best->scenario].name)
         << "</b> with a " << measureTitle(measure) << " of " << shown(i.mean);
    if (i.defined())
      page << " (95&nbsp;% interval " << shown(i.low()) << " to " << shown(i.high()) << ")";
    page << ". ";
    if (ties == 0) {
      page << "Every other combination is worse beyond the intervals.";
    } else {
      page << ties << (ties == 1 ? " combination is" : " combinations are")
           << " not distinguishable from it: their intervals overlap its interval.";
    }
    page << "</p>\n";
  } else {
    page << "<p class=\"verdict\">No combination could be simulated; the table says why.</p>\n";
  }
  if (results.selection) page << selectionHtml(*results.selection, results.scenarios);

  page << "<h2>Ranking by " << measureTitle(measure) << "</h2>\n";
  page << "<p class=\"legend key\"><span style=\"background:#2e7d32\"></span>best<span "
          "style=\"background:#8bc48a\">"
          "</span>not distinguishable from the best<span "
          "style=\"background:#b8b8b8\"></span>worse</p>\n";
  page << rankingChart(results);

  page << "<table>\n<tr><th>rank</th><th class=\"name\">part "
          "types</th><th>runs</th><th>throughput</th>"
          "<th>makespan</th><th>mean flow time</th><th>bottleneck</th><th>its utilisation</th><th "
          "class=\"note\">"
          "compared with the best</th></tr>\n";
  for (const Summary& r : results.ranking) {
    page << "<tr class=\"" << className(r) << "\"><td>" << r.rank << "</td><td class=\"name\">"
         << escaped(results.scenarios[r.scenario].name) << "</td><td>" << r.runs;
    if (r.failedRuns) page << " (+" << r.failedRuns << " failed)";
    page << "</td><td>" << intervalText(r.throughput) << "</td><td>" << intervalText(r.makespan)
         << "</td><td>" << intervalText(r.flow) << "</td><td>"
         << (r.bottleneck ? std::string("M").append(std::to_string(r.bottleneck))
                          : std::string("&ndash;"))
         << "</td><td>" << (r.bottleneck ? percent(r.bottleneckUtilisation) : "&ndash;")
         << "</td><td class=\"note\">";
    if (r.best) {
      page << "best";
    } else if (r.indistinguishable) {
      page << "not distinguishable";
    } else if (r.runs > 0) {
      page << "worse";
    }
    if (!r.failure.empty()) {
      page << (r.runs > 0 ? "; " : "") << "failed: " << escaped(r.failure);
    } else if (r.runs == 0) {
      page << "no run done yet";
    }
    page << "</td></tr>\n";
  }
  page << "</table>\n<p class=\"legend\">Figures are means over the runs &plusmn; the half-width "
          "of their 95&nbsp;% "
          "Student-t interval.</p>\n";

  std::vector<const Summary*> top;
  for (const Summary& r : results.ranking) {
    if (top.size() < kUtilisationShown && r.runs > 0) top.push_back(&r);
  }
  if (!top.empty()) {
    page << "<h2>Utilisation per machine, best " << top.size() << "</h2>\n<p class=\"legend key\">";
    for (std::size_t c = 0; c < top.size(); ++c) {
      static const char* const kColours[] = {"#2e7d32", "#1f77b4", "#ff9f1c"};
      page << "<span style=\"background:" << kColours[c] << "\"></span>"
           << escaped(results.scenarios[top[c]->scenario].name);
    }
    page << "</p>\n" << utilisationChart(results, top);
  }
  page << "<p class=\"legend\">Made by ostrevan-experiment with " << simulator::kVersionLine
       << ". experiment.json holds every run with its seed; a run repeats alone with "
          "<code>PLANT_SEED=seed plant inputs/&lt;part types&gt;/ arguments</code>.</p>\n";
  page << "</body>\n</html>\n";
  return page.str();
}

}  // namespace experiment
