// A progress line on standard error for a command that runs long: nothing for the first
// second, then the count so far once a second, on one line rewritten in place on a terminal
// and a line each otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace mdbtool {

class ProgressLine {
 public:
  // `what` names the count, e.g. "rows read and checked".
  explicit ProgressLine(std::string what);
  ~ProgressLine() { End(); }

  // One more counted; cheap enough to call for every row.
  void Count() {
    if ((++count_ & 1023) == 0) Show(false);
  }
  // The count is complete and `then` (e.g. "writing") follows, shown once the line is showing
  // or the command has run for a second.
  void Next(const std::string& then);
  // Ends the line if one was shown.
  void End();

 private:
  void Show(bool always);
  void Print(const std::string& text);

  std::string what_;
  uint64_t count_ = 0;
  std::chrono::steady_clock::time_point next_;
  bool terminal_ = false;
  bool shown_ = false;
};

}  // namespace mdbtool
