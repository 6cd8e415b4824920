// The experiment's progress on the terminal: a bar of the runs done out of the runs to do, the
// runs per second and the time left, redrawn in place on standard error at most ten times a
// second. When standard error is not a terminal (a log, a pipe) no bar is drawn, only the final
// line, so that logs do not fill with redraws.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace experiment {

class ProgressBar {
 public:
  // `total` runs to do now (stored runs not counted), `stored` runs found in the run store.
  ProgressBar(std::FILE* out, std::size_t total, std::size_t stored);

  void advance();             // one more run done; redraws when due
  void finish(bool stopped);  // the last line, ended by a line end

  // The text of the bar line for these figures (for tests): "[#####.....] 50/100 runs  ..."
  static std::string line(std::size_t done, std::size_t total, double seconds, int width);

 private:
  void draw();

  std::FILE* out_;
  bool terminal_;
  std::size_t total_;
  std::size_t stored_;
  std::size_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace experiment
