// What the run's charts share, in the SVG file and in the window: the part types' colours (red
// is kept for repairs) and round steps for a time axis.
#pragma once

#include <cmath>
#include <cstddef>
#include <iterator>

namespace simulator {

inline constexpr const char* kPartTypeColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#9467bd",
                                                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22",
                                                   "#17becf", "#393b79"};
inline constexpr const char* kRepairColour = "#d62728";

// The colour of a part type's bars (1-based), or of a repair (0).
inline const char* barColour(int partType) {
  return partType == 0 ? kRepairColour
                       : kPartTypeColours[(partType - 1) % std::size(kPartTypeColours)];
}

// A round step (1, 2 or 5 times a power of ten) for about `ticks` ticks over [0, span].
inline double tickStep(double span, double ticks = 8) {
  if (!(span > 0)) return 1;
  const double rough = span / ticks;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

}  // namespace simulator
