// The progress line: runs done of all, runs a second, and the time left (or taken).
#include <gtest/gtest.h>

#include "experiment/progress_bar.h"

namespace experiment {
namespace {

TEST(ProgressBar, LineShowsRunsRateAndTimeLeft) {
  const struct {
    std::size_t done, total;
    double seconds;
    const char* line;
  } cases[] = {
      {0, 560, 0, "[..........] 0/560 runs"},
      {140, 560, 2, "[##........] 140/560 runs  70.0 runs/s  0:06 left"},
      {50, 7200, 1, "[..........] 50/7200 runs  50.0 runs/s  2:23 left"},
      {7000, 7200, 4000, "[#########.] 7000/7200 runs  1.8 runs/s  1:54 left"},
      {560, 560, 3725, "[##########] 560/560 runs  0.2 runs/s  1:02:05 in all"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressBar::line(c.done, c.total, c.seconds, 10), c.line);
}

}  // namespace
}  // namespace experiment
