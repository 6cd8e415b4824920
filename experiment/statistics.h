// Sample statistics of a figure over the replications of one combination: the mean and its 95 %
// confidence interval by Student's t distribution, which is exact for normally distributed
// figures and the usual choice for the ten or so replications of a simulation experiment.
#pragma once

#include <cstddef>
#include <vector>

namespace experiment {

// The two-sided 95 % quantile of Student's t distribution with `degreesOfFreedom` (>= 1): the
// t with P(|T| <= t) = 0.95 (12.706 for 1, 2.262 for 9, towards 1.960 for many).
double studentT95(std::size_t degreesOfFreedom);
// The two-sided quantile for any confidence in (0, 1): the t with P(|T| <= t) = confidence.
double studentT(std::size_t degreesOfFreedom, double confidence);

struct Interval {
  std::size_t count = 0;  // values summarised
  double mean = 0;        // NaN without values
  double halfWidth = 0;   // NaN with fewer than two values: one run says nothing of the spread
  double low() const { return mean - halfWidth; }
  double high() const { return mean + halfWidth; }
  bool defined() const;  // mean and half-width are numbers
};

// Mean and 95 % interval of `values`. A value that is not a number (a rate of a run that took no
// time) makes the whole interval undefined: leaving it out would flatter the combination.
Interval meanInterval(const std::vector<double>& values);

// Mean and two-sided interval of `values` at `confidence` (0.95 gives meanInterval's).
Interval meanInterval(const std::vector<double>& values, double confidence);

}  // namespace experiment
