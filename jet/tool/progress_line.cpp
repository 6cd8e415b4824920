// The progress line; see progress_line.h.
#include "progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace mdbtool {

namespace {
constexpr std::chrono::seconds kEvery(1);
}  // namespace

ProgressLine::ProgressLine(std::string what)
    : what_(std::move(what)),
      next_(std::chrono::steady_clock::now() + kEvery),
      terminal_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Show(bool always) {
  const auto now = std::chrono::steady_clock::now();
  if (!always && now < next_) return;
  next_ = now + kEvery;
  Print(std::to_string(count_) + " " + what_);
}

void ProgressLine::Next(const std::string& then) {
  if (!shown_ && std::chrono::steady_clock::now() < next_) return;
  Print(std::to_string(count_) + " " + what_ + "; " + then);
}

void ProgressLine::Print(const std::string& text) {
  if (terminal_) {
    std::fprintf(stderr, "\r\033[Kostrevan-mdb: %s", text.c_str());
  } else {
    std::fprintf(stderr, "ostrevan-mdb: %s\n", text.c_str());
  }
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::End() {
  if (shown_ && terminal_) std::fputc('\n', stderr);
  shown_ = false;
}

}  // namespace mdbtool
