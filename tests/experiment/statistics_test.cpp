// Student-t quantiles against the published table, and the intervals built from them.
#include <gtest/gtest.h>

#include <cmath>

#include "experiment/statistics.h"

namespace experiment {
namespace {

TEST(StudentT, MatchesTheTableOfTwoSided95PercentQuantiles) {
  const struct {
    std::size_t df;
    double t;
  } table[] = {{1, 12.7062}, {2, 4.3027},  {3, 3.1824},   {4, 2.7764},
               {5, 2.5706},  {9, 2.2622},  {10, 2.2281},  {19, 2.0930},
               {29, 2.0452}, {60, 2.0003}, {120, 1.9799}, {100000, 1.9600}};
  for (const auto& row : table) EXPECT_NEAR(studentT95(row.df), row.t, 5e-5) << "df " << row.df;
}

TEST(MeanInterval, IsTheMeanPlusMinusTTimesTheStandardError) {
  // 2, 4, 4, 4, 5, 5, 7, 9: mean 5, sample standard deviation sqrt(32/7).
  const Interval i = meanInterval({2, 4, 4, 4, 5, 5, 7, 9});
  EXPECT_EQ(i.count, 8u);
  EXPECT_DOUBLE_EQ(i.mean, 5);
  EXPECT_NEAR(i.halfWidth, studentT95(7) * std::sqrt(32.0 / 7) / std::sqrt(8.0), 1e-12);
  EXPECT_DOUBLE_EQ(i.low(), 5 - i.halfWidth);
}

TEST(MeanInterval, EqualValuesHaveExactlyZeroWidth) {
  // 0.1 summed ten times is not 1.0: the mean must still be the value itself, the width 0.
  const Interval i = meanInterval(std::vector<double>(10, 0.1));
  EXPECT_EQ(i.mean, 0.1);
  EXPECT_EQ(i.halfWidth, 0.0);
  EXPECT_TRUE(i.defined());
}

TEST(MeanInterval, OneValueHasNoIntervalAndNoneHasNoMean) {
  const Interval one = meanInterval({3});
  EXPECT_EQ(one.mean, 3);
  EXPECT_TRUE(std::isnan(one.halfWidth));
  EXPECT_FALSE(one.defined());
  EXPECT_TRUE(std::isnan(meanInterval({}).mean));
  EXPECT_FALSE(meanInterval({1, std::nan(""), 2}).defined());
}

}  // namespace
}  // namespace experiment
