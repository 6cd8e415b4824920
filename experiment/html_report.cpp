// experiment.html: one self-contained page (no script, no outside file): what was run, with the
// names of the cell, its machines and parts; the ranking as a bar chart with the 95 % intervals
// as whiskers and as a table, best first, with each combination's paired comparison with the
// best; and how busy each of the cell's machines was, working and under repair, for the best few
// combinations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "experiment/experiment_results.h"
#include "experiment/plant_names.h"
#include "experiment/selection_report.h"
#include "simulator/version.h"

namespace experiment {

namespace {

// Raising this also needs another entry in kColours in htmlReport and another .series rule in
// kStyle, which both hold three.
constexpr std::size_t kUtilisationShown = 3;  // combinations whose machines are drawn

// Works character by character, so the ampersand of an entity just written is not escaped again:
// a<b becomes a&lt;b. Single quotes stay as they are, so the result fits element text and
// double-quoted attributes. Call it once per text, as a second pass would show the entities
// themselves.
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
  // Zero is handled apart because its logarithm is minus infinity, which cannot be converted to
  // int. Otherwise the decimals are 3 minus the power of ten: 0.08641 has power -2 and gets 5
  // decimals, 12346 has power 4 and is held at 0. The cap of 8 means that values below 0.00001
  // show fewer than four significant digits.
  const double magnitude = std::fabs(value);
  const int decimals =
      magnitude == 0 ? 0
                     : std::clamp(3 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 8);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Takes a share, not a percentage: 0.834 gives 83.4 %. The result holds an entity for the space,
// so it goes into the page without escaping.
std::string percent(double share) {
  if (!std::isfinite(share)) return "&ndash;";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f&nbsp;%%", share * 100);
  return buffer;
}

// Rounds to a tenth of a pixel, which keeps long fractions out of the SVG attributes.
std::string coordinate(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

std::string intervalText(const Interval& i) {
  // Without a mean there is nothing to show but a dash; a mean without a half-width, as with a
  // single run, stands alone. The result is markup and must not be escaped afterwards.
  if (std::isnan(i.mean)) return "&ndash;";
  if (std::isnan(i.halfWidth)) return shown(i.mean);
  return shown(i.mean) + " <span class=\"pm\">&plusmn;&nbsp;" + shown(i.halfWidth) + "</span>";
}

// A step for the axis: 1, 2 or 5 times a power of ten, giving about five ticks up to `top`.
double tickStep(double top) {
  // `top` must be above zero for the logarithm. For 0.43 the rough step is 0.086 and the power
  // 0.01; 0.01, 0.02 and 0.05 are all too small, so the step becomes 10 times 0.01, that is 0.1.
  const double rough = top / 5;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

// The names returned are CSS classes in kStyle, used for the chart's bars and the table's rows
// alike. The order matters: the best is settled first, then a combination that has runs but no
// comparison is open, before the tie flag is consulted.
std::string className(const Summary& s) {
  if (s.best) return "best";
  if (s.runs > 0 && !s.compared) return "open";
  return s.indistinguishable ? "tie" : "worse";
}

// Horizontal bars, one per combination, with the interval as a whisker.
std::string rankingChart(const ExperimentResults& results) {
  const Measure measure = results.settings.measure;
  // The scale covers the upper whisker ends as well as the means, so that no whisker runs past the
  // right edge of the plot.
  double top = 0;
  for (const Summary& s : results.ranking) {
    const Interval& i = s.of(measure);
    if (std::isfinite(i.mean)) top = std::max(top, i.mean);
    if (i.defined()) top = std::max(top, i.high());
  }
  // With no figures, or only zeros, tickStep would take the logarithm of zero; a scale of 0 to 1
  // stands in.
  if (top <= 0) top = 1;
  const double step = tickStep(top);
  // Rounding up to a whole number of steps puts the last grid line at the right end of the plot:
  // 0.43 with a step of 0.1 becomes 0.5.
  top = std::ceil(top / step) * step;
  // Sizes are in pixels. `left` leaves room for the combination names, and the 34 added to the
  // height holds the tick labels and the axis title below the bars.
  const double left = 110, width = 560, row = 22, head = 10;
  const double height = head + row * static_cast<double>(results.ranking.size()) + 34;
  // Maps 0 to `top` onto 110 to 670 pixels: with a top of 0.5, a value of 0.25 lands at 390.
  const auto x = [&](double v) { return left + width * v / top; };
  std::ostringstream svg;
  svg << "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + width + 30
      << "\" height=\"" << height << "\" role=\"img\" aria-label=\"" << measureTitle(measure)
      << " by combination\">\n";
  const double axisY = head + row * static_cast<double>(results.ranking.size());
  // Tick labels with as many decimals as the step needs: 0, 0.1, 0.2 rather than 0.1000.
  const int tickDecimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  // Each tick is n times the step rather than a running sum, so rounding errors do not build up
  // from tick to tick; the small tolerance keeps the last one.
  for (int n = 0; n * step <= top * (1 + 1e-9); ++n) {
    const double t = n * step;
    char label[32];
    // A step of 0.05 has two decimals, so the labels read 0.00, 0.05, 0.10.
    std::snprintf(label, sizeof label, "%.*f", tickDecimals, t);
    svg << "<line class=\"grid\" x1=\"" << coordinate(x(t)) << "\" y1=\"" << head << "\" x2=\""
        << coordinate(x(t)) << "\" y2=\"" << axisY << "\"/><text class=\"tick\" x=\""
        << coordinate(x(t)) << "\" y=\"" << axisY + 14 << "\">" << label << "</text>\n";
  }
  svg << "<text class=\"axis\" x=\"" << left + width / 2 << "\" y=\"" << axisY + 30 << "\">"
      << measureTitle(measure) << ", " << measureUnit(measure)
      << (results.settings.replications > 1 ? " (mean, whiskers: 95&nbsp;% interval)" : "")
      << "</text>\n";
  for (std::size_t r = 0; r < results.ranking.size(); ++r) {
    const Summary& s = results.ranking[r];
    const Interval& i = s.of(measure);
    // Within its 22 pixel row a bar starts 4 down and is 14 high, which leaves 4 free below it;
    // label and whisker are placed from the same y.
    const double y = head + row * static_cast<double>(r);
    svg << "<text class=\"label\" x=\"" << left - 8 << "\" y=\"" << y + 15 << "\">"
        << escaped(results.scenarios[s.scenario].name) << "</text>";
    // A mean of zero still counts as a figure and gets a bar without width. Where there is no
    // finite mean, a note takes the bar's place and tells failed runs from runs not yet made.
    if (std::isfinite(i.mean)) {
      // SVG does not allow a negative width, so a mean below zero is drawn as an empty bar.
      svg << "<rect class=\"" << className(s) << "\" x=\"" << left << "\" y=\"" << y + 4
          << "\" width=\"" << coordinate(std::max(0.0, x(i.mean) - left)) << "\" height=\""
          << row - 8 << "\"/>";
    } else {
      svg << "<text class=\"none\" x=\"" << left + 6 << "\" y=\"" << y + 15 << "\">"
          << (s.failedRuns > 0 ? "failed, see the table" : "no run done yet") << "</text>";
    }
    // The path is a horizontal line from the low to the high end, then a 10 pixel stroke centred
    // on each end. An interval of zero width has no line to draw and is left out.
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

// The machine's name alone, for a chart's narrow label.
std::string machineName(const std::map<int, std::string>& names, int machine) {
  // An unknown machine gives an empty text, not an error: machineChart prints the machine's number
  // on the line below, so the column group can still be told.
  const auto it = names.find(machine);
  return it == names.end() ? std::string() : it->second;
}

// How busy each of the cell's machines was for the best few combinations: one stacked column
// per combination and machine, working below and under repair above; a machine none of a
// combination's parts uses is marked idle.
std::string machineChart(const ExperimentResults& results,
                         const std::vector<const Summary*>& shownOnes) {
  // The position m in this list is also the index into each summary's machine shares, because
  // rankResults passes the same list to summarise. Reordering one without the other would put
  // shares under the wrong machine.
  const std::vector<int>& machines = results.settings.cellMachines;
  if (machines.empty() || shownOnes.empty()) return std::string();
  // Each combination takes 26 pixels per machine, a 22 pixel column and a gap of 4, and 16 more
  // separate the machines: three combinations make a group of 94.
  const double left = 50, plot = 180, head = 12,
               group = 26.0 * static_cast<double>(shownOnes.size()) + 16;
  const double width = left + group * static_cast<double>(machines.size()) + 10;
  std::ostringstream svg;
  svg << "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
      << "\" height=\"" << head + plot + 54
      << "\" role=\"img\" aria-label=\"busy share per machine of the cell\">\n";
  for (int p = 0; p <= 100; p += 25) {
    // SVG counts y downwards, so 100 % lies at 12, 50 % at 102 and 0 % at 192.
    const double y = head + plot * (1 - p / 100.0);
    svg << "<line class=\"grid\" x1=\"" << left << "\" y1=\"" << coordinate(y) << "\" x2=\""
        << width - 10 << "\" y2=\"" << coordinate(y) << "\"/><text class=\"ytick\" x=\"" << left - 6
        << "\" y=\"" << coordinate(y + 4) << "\">" << p << "&nbsp;%</text>\n";
  }
  for (std::size_t m = 0; m < machines.size(); ++m) {
    // Half of the 16 pixels between groups goes before the first column, which centres the columns
    // in their group.
    const double gx = left + group * static_cast<double>(m) + 8;
    for (std::size_t c = 0; c < shownOnes.size(); ++c) {
      const Summary& summary = *shownOnes[c];
      const Scenario& scenario = results.scenarios[summary.scenario];
      const double x = gx + 26.0 * static_cast<double>(c);
      // Whether a machine is idle is decided from the scenario's own list and not from a share of
      // zero, so a machine that is used but was hardly busy still gets its column.
      const bool used = std::find(scenario.machinesUsed.begin(), scenario.machinesUsed.end(),
                                  machines[m]) != scenario.machinesUsed.end();
      // The bounds check lets a summary with fewer shares than the cell has machines fall back to
      // a default share instead of reading past the end.
      const MachineShare share = m < summary.machines.size() ? summary.machines[m] : MachineShare{};
      // Both halves are escaped here, since the label goes straight into the title elements that
      // serve as tooltips.
      const std::string label = escaped(scenario.name) + ", " +
                                escaped(machineLabel(results.settings.machineNames, machines[m]));
      if (!used) {
        svg << "<text class=\"idle\" x=\"" << coordinate(x + 11) << "\" y=\""
            << coordinate(head + plot - 4) << "\"><title>" << label
            << ": idle, no part of the combination uses it</title>idle</text>";
        continue;
      }
      // The limits apply to the drawing alone; the tooltips give the shares as they are. Repair
      // may fill just what working leaves, so the column stays within the plot: 0.9 working with
      // 0.2 repair is drawn as 0.9 and 0.1. A share that is not finite is drawn with no height.
      const double working = std::isfinite(share.working) ? std::clamp(share.working, 0.0, 1.0) : 0;
      const double repair =
          std::isfinite(share.repair) ? std::clamp(share.repair, 0.0, 1.0 - working) : 0;
      // A rectangle is placed by its top edge: 0.75 working starts at 57 and is 135 high, so it
      // ends on the zero line at 192. The number in the class picks the combination's colour from
      // kStyle.
      svg << "<rect class=\"series" << c << "\" x=\"" << coordinate(x) << "\" y=\""
          << coordinate(head + plot * (1 - working)) << "\" width=\"22\" height=\""
          << coordinate(plot * working) << "\"><title>" << label << ": working "
          << percent(share.working) << "</title></rect>";
      // Repair ends where working begins: with 0.75 working and 0.1 repair it starts at 39 and is
      // 18 high, down to 57.
      svg << "<rect class=\"repair\" x=\"" << coordinate(x) << "\" y=\""
          << coordinate(head + plot * (1 - working - repair)) << "\" width=\"22\" height=\""
          << coordinate(plot * repair) << "\"><title>" << label << ": under repair "
          << percent(share.repair) << "</title></rect>";
    }
    // The name is cut to 16 before it is escaped; the other way round, the cut could fall inside
    // an entity and leave broken markup.
    svg << "<text class=\"tick\" x=\"" << coordinate(gx + (group - 16) / 2) << "\" y=\""
        << head + plot + 16 << "\">"
        << escaped(machineName(results.settings.machineNames, machines[m]).substr(0, 16))
        << "</text><text class=\"tick\" x=\"" << coordinate(gx + (group - 16) / 2) << "\" y=\""
        << head + plot + 30 << "\">machine " << machines[m] << "</text>\n";
  }
  svg << "<text class=\"axis\" x=\"" << coordinate(left + (width - left) / 2) << "\" y=\""
      << head + plot + 48
      << "\">busy share of the makespan (working, and under repair stacked above), mean over the "
         "runs</text>\n</svg>\n";
  return svg.str();
}

// The class names here are the ones className, the two charts and the table write, so a rename has
// to be made on both sides. The bar and series colours are repeated in the inline legends of
// htmlReport and need changing there too.
const char kStyle[] =
    R"(body{font-family:"Liberation Sans",Arial,sans-serif;margin:24px 32px;color:#222;max-width:1180px}
h1{font-size:22px;margin:0 0 6px}h2{font-size:17px;margin:28px 0 8px}
p{margin:4px 0 8px;line-height:1.4}.setup{color:#555}.verdict{font-size:15px}
.incomplete{background:#fff3cd;border:1px solid #e0c36a;padding:6px 10px}
table{border-collapse:collapse;font-size:13px}th,td{padding:4px 9px;border-bottom:1px solid #ddd;text-align:right;white-space:nowrap}
th{background:#f2f2f2;border-bottom:2px solid #bbb}td.name,th.name{text-align:left;font-weight:bold}td.note,th.note{text-align:left;white-space:normal}td.note{color:#555}
tr.best td{background:#e3f1e0}tr.tie td.note{color:#2d6a1f}.pm{color:#777}
svg text{font-family:"Liberation Sans",Arial,sans-serif;font-size:12px}
.label{text-anchor:end}.tick{text-anchor:middle;fill:#555}.ytick{text-anchor:end;fill:#555}.axis{text-anchor:middle;fill:#333}
.none{fill:#888;font-style:italic}.grid{stroke:#e4e4e4}.axisline{stroke:#888}.whisker{stroke:#222;stroke-width:1.5;fill:none}
rect.best{fill:#2e7d32}rect.tie{fill:#8bc48a}rect.worse{fill:#b8b8b8}rect.open{fill:#9ab0c8}
.series0{fill:#2e7d32}.series1{fill:#1f77b4}.series2{fill:#ff9f1c}.repair{fill:#c62828}
.idle{text-anchor:middle;fill:#888;font-style:italic;font-size:10px}.types{font-weight:normal;color:#555;font-size:12px}
.key span{display:inline-block;width:12px;height:12px;margin:0 4px 0 14px;vertical-align:-1px}
.legend{font-size:13px;color:#444})";

// The comparison of a combination with the best, for the table: its paired difference and what
// that says.
std::string comparedText(const Summary& r) {
  if (r.best) return "best";
  // Left empty because htmlReport ends such a row itself, with the failure or with a note that no
  // run was done.
  if (r.runs == 0) return std::string();
  if (!r.compared) return "not compared: needs two or more replications";
  // The interval is that of the paired difference from the best, not of the combination's own
  // mean. The line break makes this markup, so the caller inserts it unescaped.
  const Interval& d = r.difference;
  std::string text = r.indistinguishable ? "not distinguishable" : "worse";
  text += ": " + shown(d.mean) + "<br>(" + shown(d.low()) + " to " + shown(d.high()) + ")";
  return text;
}

std::string busyText(const MachineShare& share) {
  return percent(share.busy()) + "<br><span class=\"pm\">" + percent(share.working) +
         " working + " + percent(share.repair) + " under repair</span>";
}

}  // namespace

std::string htmlReport(const ExperimentResults& results) {
  const ExperimentSettings& s = results.settings;
  const Measure measure = s.measure;
  const bool intervals = s.replications > 1;
  std::ostringstream page;
  // A single size reads "2", a range "2 to 4".
  std::string types = std::to_string(s.fewestTypes);
  if (s.mostTypes != s.fewestTypes) types += " to " + std::to_string(s.mostTypes);
  // The lists of parts and machines are joined as plain text and escaped once, as a whole, where
  // they are written.
  std::string legal;
  for (std::size_t i = 0; i < s.legalParts.size(); ++i)
    legal += (i ? ", " : "") + partLabel(s.partDescriptions, s.legalParts[i]);
  std::string machines;
  for (std::size_t i = 0; i < s.cellMachines.size(); ++i)
    machines += (i ? ", " : "") + machineLabel(s.machineNames, s.cellMachines[i]);

  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Part mix "
          "for cell "
       << escaped(s.cell) << "</title>\n<style>\n"
       << kStyle << "\n</style>\n</head>\n<body>\n";
  page << "<h1>Which part mix should cell " << escaped(s.cell) << " run?</h1>\n";
  page << "<p class=\"setup\">Cell " << escaped(s.cell);
  if (!s.cellDescription.empty()) page << ", " << escaped(s.cellDescription);
  page << "; its machines: " << escaped(machines.empty() ? "none" : machines) << ".</p>\n";
  page << "<p class=\"setup\">Every combination of " << types << " of the cell's "
       << s.legalParts.size() << " legal part types (" << escaped(legal) << "), "
       << results.scenarios.size() << " combinations; " << s.replications
       << (s.replications == 1 ? " replication" : " replications") << " of " << s.parts
       << " parts each, replication <i>i</i> with the same "
       << "random numbers in every combination (seed " << s.seed << "); ranked by "
       << measureTitle(measure)
       << (higherIsBetter(measure) ? " (higher is better)" : " (lower is better)")
       << ". Throughput is in parts per unit of simulated time; makespan and flow time in units "
          "of simulated time. In each run the part types are numbered 1, 2, ... in the order of "
          "the combination's part numbers.</p>\n";
  if (!results.complete) {
    page << "<p class=\"incomplete\">The experiment was stopped before all its runs were done: the "
            "figures below "
            "are those of the finished runs. Run the same command again to finish it.</p>\n";
  }

  // The best summary can be only the first one, and null means that none was marked best. The
  // pointer goes into the ranking, which does not change while the page is built.
  const Summary* best =
      results.ranking.empty() || !results.ranking.front().best ? nullptr : &results.ranking.front();
  if (best) {
    int ties = 0;
    // The best itself is left out of the count, so the sentence below speaks of other
    // combinations.
    for (const Summary& r : results.ranking) ties += !r.best && r.compared && r.indistinguishable;
    const Interval& i = best->of(measure);
    page << "<p class=\"verdict\">Best: <b>" << escaped(results.scenarios[best->scenario].name)
         << "</b> (" << escaped(partsNamed(s, results.scenarios[best->scenario])) << ") with a "
         << measureTitle(measure) << " of " << shown(i.mean) << " " << measureUnit(measure);
    if (i.defined())
      page << " (95&nbsp;% interval " << shown(i.low()) << " to " << shown(i.high()) << ")";
    page << ". ";
    // These are the same cases in the same order as in verdictText; keep the two in step, so that
    // the page and the one-line verdict agree.
    if (comparisonsWithBest(results.ranking, measure) == 0) {
      page << "No other combination has figures to compare it with.";
    } else if (!intervals) {
      page << "With one replication no interval can be given and no combination can be told "
              "apart from another: run two or more replications to compare them.";
    } else if (ties == 0) {
      page << "Every other combination is worse beyond doubt.";
    } else {
      page << ties << (ties == 1 ? " combination is" : " combinations are")
           << " not distinguishable from it.";
    }
    page << "</p>\n";
    // The method is explained only where comparisons were made; with one replication, or nothing
    // to compare, there are no ranges to explain.
    if (intervals && comparisonsWithBest(results.ranking, measure) > 0) {
      page << "<p class=\"legend\">How a combination is compared with the best: replication by "
              "replication both met the same breakdowns, so the difference of their "
           << measureTitle(measure)
           << " is taken run by run; &ldquo;not distinguishable&rdquo; means the range in which "
              "that difference likely lies includes no difference at all. The ranges are paired-t "
              "intervals widened by the Bonferroni correction over the "
           << comparisonsWithBest(results.ranking, measure)
           << " comparisons with the best, so that all of them hold together with 95&nbsp;% "
              "confidence.</p>\n";
    }
  } else {
    page << "<p class=\"verdict\">No combination could be simulated; the table says why.</p>\n";
  }
  if (results.selection) page << selectionHtml(*results.selection, results.scenarios);

  page << "<h2>Ranking by " << measureTitle(measure) << "</h2>\n";
  // The two legends follow className: with a single replication the combinations that have runs
  // but are not the best are drawn as open, so that key replaces the tie and worse ones.
  if (intervals) {
    page << "<p class=\"legend key\"><span style=\"background:#2e7d32\"></span>best<span "
            "style=\"background:#8bc48a\"></span>not distinguishable from the best<span "
            "style=\"background:#b8b8b8\"></span>worse</p>\n";
  } else {
    page << "<p class=\"legend key\"><span style=\"background:#2e7d32\"></span>highest mean<span "
            "style=\"background:#9ab0c8\"></span>not compared (one replication)</p>\n";
  }
  page << rankingChart(results);

  page << "<table>\n<tr><th>rank</th><th class=\"name\">part types</th><th>runs</th>"
          "<th>throughput<br>parts per unit of time</th><th>makespan<br>units of time</th>"
          "<th>mean flow time<br>units of time</th><th class=\"name\">bottleneck</th>"
          "<th>its busy share</th><th class=\"note\">compared with the best: difference in "
       << measureTitle(measure) << (intervals ? " (interval)" : "") << "</th></tr>\n";
  // Combinations without any figures get a row as well, since the reason for their failure is
  // given in the last column.
  for (const Summary& r : results.ranking) {
    const Scenario& scenario = results.scenarios[r.scenario];
    page << "<tr class=\"" << className(r) << "\"><td>" << r.rank << "</td><td class=\"name\">"
         << escaped(scenario.name) << "<br><span class=\"types\">";
    // Types count from 1 in the order of the scenario's parts, so a combination of parts 2, 5 and
    // 8 lists part 5 as type 2.
    for (std::size_t k = 0; k < scenario.parts.size(); ++k) {
      page << (k ? "<br>" : "") << "type " << k + 1 << " = part "
           << escaped(partLabel(s.partDescriptions, scenario.parts[k]));
    }
    page << "</span></td><td>" << r.runs;
    // Failed runs are counted apart from those behind the figures: nine good runs and one failed
    // read "9 (+1 failed)".
    if (r.failedRuns) page << " (+" << r.failedRuns << " failed)";
    // A bottleneck of 0 stands for none, and both of its cells then show a dash.
    page << "</td><td>" << intervalText(r.throughput) << "</td><td>" << intervalText(r.makespan)
         << "</td><td>" << intervalText(r.flow) << "</td><td class=\"name\">"
         << (r.bottleneck ? escaped(machineLabel(s.machineNames, r.bottleneck))
                          : std::string("&ndash;"))
         << "</td><td>" << (r.bottleneck ? busyText(r.bottleneckShare) : "&ndash;")
         << "</td><td class=\"note\">" << comparedText(r);
    // A failure is shown even if other runs of the combination succeeded. The semicolon parts it
    // from the comparison text, which is empty when there are no runs.
    if (!r.failure.empty()) {
      page << (r.runs > 0 ? "; " : "") << "failed: " << escaped(r.failure);
    } else if (r.runs == 0) {
      page << "no run done yet";
    }
    page << "</td></tr>\n";
  }
  page << "</table>\n<p class=\"legend\">"
       << (intervals ? "Figures are means over the runs &plusmn; the half-width of their "
                       "95&nbsp;% Student-t interval. "
                     : "Figures are those of the single run. ")
       << "The busy share is working plus under repair, as shares of the makespan.</p>\n";

  std::vector<const Summary*> top;
  // The ranking is best first, so this takes the first three combinations that have runs and
  // passes over those without. The pointers refer to the ranking itself, not to copies.
  for (const Summary& r : results.ranking) {
    if (top.size() < kUtilisationShown && r.runs > 0) top.push_back(&r);
  }
  if (!top.empty() && !s.cellMachines.empty()) {
    page << "<h2>The cell's machines, best " << top.size() << "</h2>\n<p class=\"legend key\">";
    for (std::size_t c = 0; c < top.size(); ++c) {
      // The order matches the .series rules in kStyle, because c numbers the same combinations
      // here and in machineChart; three colours suffice while kUtilisationShown is 3.
      static const char* const kColours[] = {"#2e7d32", "#1f77b4", "#ff9f1c"};
      page << "<span style=\"background:" << kColours[c] << "\"></span>"
           << escaped(results.scenarios[top[c]->scenario].name) << " working";
    }
    page << "<span style=\"background:#c62828\"></span>under repair</p>\n"
         << machineChart(results, top);
  }
  std::string example;
  // The example repeats a run that was really made: finishSession has sorted the runs, so the
  // front one is the lowest finished replication. Without a best combination or a run the example
  // stays empty, and the sentence below ends without it.
  if (best && !results.runs[best->scenario].empty()) {
    const RunRecord& first = results.runs[best->scenario].front();
    example = plantCommand(results.scenarios[best->scenario], first.seed);
  }
  page << "<p class=\"legend\">Made by ostrevan-experiment with " << simulator::kVersionLine
       << ". experiment.json holds every run with its seed and the command that repeats it alone "
          "in the output folder";
  if (!example.empty()) page << ", for example <code>" << escaped(example) << "</code>";
  page << ".</p>\n";
  page << "</body>\n</html>\n";
  return page.str();
}

}  // namespace experiment
