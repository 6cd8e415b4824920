// The SVG picture: a Gantt chart of the machines over (a window of) the run, with breakdowns
// marked, and below it a bar per machine for its utilisation over the whole run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "simulator/chart_style.h"
#include "simulator/number_text.h"
#include "simulator/reports.h"

namespace simulator {

namespace {

constexpr double kLeft = 70;     // room for the machine labels
constexpr double kWidth = 1000;  // width of the time axis
constexpr double kRow = 28;      // height of a machine's row
constexpr double kBar = 18;
constexpr double kTop = 60;

std::string fixed(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// A label as SVG text: the characters XML gives a meaning escaped.
std::string escapedLabel(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

}  // namespace

std::string svgChart(const RunDescription& run, const RunResults& results) {
  const int machines = static_cast<int>(results.machines.size());
  const double span = results.ganttEnd > 0 ? results.ganttEnd : 1;
  const double scale = kWidth / span;
  const double chartBottom = kTop + machines * kRow;
  const double utilisationTop = chartBottom + 90;
  const double height = utilisationTop + machines * kRow + 30;
  auto x = [&](double time) { return kLeft + std::clamp(time, 0.0, span) * scale; };
  auto rowTop = [&](int machine) { return kTop + (machine - 1) * kRow + (kRow - kBar) / 2; };

  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kLeft + kWidth + 40
      << "\" height=\"" << fixed(height) << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out << "<text x=\"" << kLeft
      << "\" y=\"22\" font-size=\"16\" font-weight=\"bold\">Machines over time, 0 to "
      << readableText(results.ganttEnd)
      << (results.ganttWholeRun
              ? ""
              : " (the beginning of the run, makespan " + readableText(results.makespan) + ")")
      << "</text>\n";

  // Legend: part types, then repairs.
  double legendX = kLeft;
  for (int k = 1; k <= run.partTypes && k <= static_cast<int>(std::size(kPartTypeColours)); ++k) {
    out << "<rect x=\"" << legendX << "\" y=\"32\" width=\"12\" height=\"12\" fill=\""
        << barColour(k) << "\"/>"
        << "<text x=\"" << legendX + 16 << "\" y=\"43\">part type " << escapedLabel(partTypeLabel(run, k))
        << "</text>\n";
    legendX += 95 + 6.5 * static_cast<double>(partTypeLabel(run, k).size() - 1);
  }
  out << "<rect x=\"" << legendX << "\" y=\"32\" width=\"12\" height=\"12\" fill=\""
      << kRepairColour << "\"/>"
      << "<text x=\"" << legendX + 16 << "\" y=\"43\">repair (breakdown marked above)</text>\n";

  for (int m = 1; m <= machines; ++m) {
    out << "<text x=\"" << kLeft - 10 << "\" y=\"" << fixed(rowTop(m) + kBar - 4)
        << "\" text-anchor=\"end\">M" << m << "</text>\n";
    out << "<rect x=\"" << kLeft << "\" y=\"" << fixed(rowTop(m)) << "\" width=\"" << kWidth
        << "\" height=\"" << kBar << "\" fill=\"#f2f2f2\"/>\n";
  }
  for (const GanttSegment& bar : results.gantt) {
    const double left = x(bar.start);
    const double width = std::max(0.5, x(bar.end) - left);
    out << "<rect x=\"" << fixed(left) << "\" y=\"" << fixed(rowTop(bar.machine)) << "\" width=\""
        << fixed(width) << "\" height=\"" << kBar << "\" fill=\"" << barColour(bar.partType)
        << "\"";
    if (bar.partType != 0) out << " stroke=\"white\" stroke-width=\"0.5\"";
    out << "/>\n";
    if (bar.partType == 0) {
      const double top = rowTop(bar.machine);
      out << "<path d=\"M" << fixed(left - 4) << " " << fixed(top - 5) << " L" << fixed(left + 4)
          << " " << fixed(top - 5) << " L" << fixed(left) << " " << fixed(top) << " Z\" fill=\""
          << kRepairColour << "\"/>\n";
    }
  }

  // Time axis.
  const double step = tickStep(span);
  out << "<line x1=\"" << kLeft << "\" y1=\"" << fixed(chartBottom + 4) << "\" x2=\""
      << kLeft + kWidth << "\" y2=\"" << fixed(chartBottom + 4) << "\" stroke=\"black\"/>\n";
  for (int i = 0; i * step <= span * (1 + 1e-9); ++i) {
    const double t = i * step;
    out << "<line x1=\"" << fixed(x(t)) << "\" y1=\"" << fixed(chartBottom + 4) << "\" x2=\""
        << fixed(x(t)) << "\" y2=\"" << fixed(chartBottom + 9) << "\" stroke=\"black\"/>"
        << "<text x=\"" << fixed(x(t)) << "\" y=\"" << fixed(chartBottom + 22)
        << "\" text-anchor=\"middle\">" << readableText(t, 2) << "</text>\n";
  }
  out << "<text x=\"" << kLeft + kWidth / 2 << "\" y=\"" << fixed(chartBottom + 40)
      << "\" text-anchor=\"middle\">time</text>\n";

  // Utilisation over the whole run.
  out << "<text x=\"" << kLeft << "\" y=\"" << fixed(utilisationTop - 12)
      << "\" font-size=\"16\" font-weight=\"bold\">Utilisation over the whole run (makespan "
      << readableText(results.makespan) << ")</text>\n";
  for (int m = 1; m <= machines; ++m) {
    const double measured = results.utilisation(m);
    const double fraction = std::isnan(measured) ? 0 : measured;  // a run that took no time
    const double top = utilisationTop + (m - 1) * kRow;
    char label[32];
    if (std::isnan(measured)) {
      std::snprintf(label, sizeof label, "undefined");
    } else {
      std::snprintf(label, sizeof label, "%.1f%%", fraction * 100);
    }
    out << "<text x=\"" << kLeft - 10 << "\" y=\"" << fixed(top + kBar - 4)
        << "\" text-anchor=\"end\">M" << m << "</text>\n";
    out << "<rect x=\"" << kLeft << "\" y=\"" << fixed(top) << "\" width=\"" << kWidth
        << "\" height=\"" << kBar << "\" fill=\"#f2f2f2\"/>";
    out << "<rect x=\"" << kLeft << "\" y=\"" << fixed(top) << "\" width=\""
        << fixed(fraction * kWidth) << "\" height=\"" << kBar << "\" fill=\"#4c78a8\"/>";
    // The label follows the bar, or sits inside a long one.
    const bool inside = fraction > 0.75;
    out << "<text x=\"" << fixed(kLeft + fraction * kWidth + (inside ? -6 : 6)) << "\" y=\""
        << fixed(top + kBar - 4) << "\"" << (inside ? " text-anchor=\"end\" fill=\"white\"" : "")
        << ">" << label << ", " << results.machines[m - 1].breakdowns << " breakdowns</text>\n";
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace simulator
