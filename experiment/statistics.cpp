#include "experiment/statistics.h"

#include <cmath>
#include <limits>

namespace experiment {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The continued fraction of the regularised incomplete beta function, evaluated by the modified
// Lentz method; converges quickly for x < (a + 1) / (a + b + 2).
double betaFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  double c = 1;
  double d = 1 - (a + b) * x / (a + 1);
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 300; ++m) {
    const double m2 = 2.0 * m;
    double term = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
    d = 1 + term * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + term / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    term = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
    d = 1 + term * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + term / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < 1e-15) break;
  }
  return h;
}

// I_x(a, b), the regularised incomplete beta function, for 0 <= x <= 1.
double incompleteBeta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1) / (a + b + 2)) return front * betaFraction(a, b, x) / a;
  return 1 - front * betaFraction(b, a, 1 - x) / b;
}

// P(|T| <= t) for t >= 0 with `df` degrees of freedom.
double twoSidedProbability(double t, double df) {
  return 1 - incompleteBeta(df / 2, 0.5, df / (df + t * t));
}

}  // namespace

double studentT95(std::size_t degreesOfFreedom) { return studentT(degreesOfFreedom, 0.95); }

double studentT(std::size_t degreesOfFreedom, double confidence) {
  const double df = static_cast<double>(degreesOfFreedom);
  // The probability grows with t: bisect until the bracket is as narrow as a double allows.
  double low = 0;
  double high = 1;
  while (twoSidedProbability(high, df) < confidence && high < 1e12) high *= 2;
  for (int i = 0; i < 200 && high - low > 1e-13 * high; ++i) {
    const double middle = (low + high) / 2;
    (twoSidedProbability(middle, df) < confidence ? low : high) = middle;
  }
  return (low + high) / 2;
}

bool Interval::defined() const { return std::isfinite(mean) && std::isfinite(halfWidth); }

Interval meanInterval(const std::vector<double>& values) { return meanInterval(values, 0.95); }

Interval meanInterval(const std::vector<double>& values, double confidence) {
  Interval interval;
  interval.count = values.size();
  if (values.empty()) return Interval{0, kNaN, kNaN};
  // Equal values (a model without breakdowns) have exactly their value as mean and no spread;
  // summing them could leave a rounding residue that shows as a hair-wide interval.
  bool allEqual = true;
  for (double v : values) allEqual = allEqual && v == values.front();
  if (allEqual && std::isfinite(values.front())) {
    return Interval{values.size(), values.front(), values.size() < 2 ? kNaN : 0.0};
  }
  double sum = 0;
  for (double v : values) sum += v;
  const double n = static_cast<double>(values.size());
  interval.mean = sum / n;
  if (values.size() < 2) {
    interval.halfWidth = kNaN;
    return interval;
  }
  // Two passes: deviations from the mean, so equal values give a spread of exactly zero.
  double squares = 0;
  for (double v : values) squares += (v - interval.mean) * (v - interval.mean);
  const double deviation = std::sqrt(squares / (n - 1));
  interval.halfWidth = studentT(values.size() - 1, confidence) * deviation / std::sqrt(n);
  return interval;
}

}  // namespace experiment
