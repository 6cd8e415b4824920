/*
 * Counts finished runs and shows them as a bar that is redrawn in place, then as a closing
 * summary. The constructor starts the clock, `advance` is called once per finished run and decides
 * whether a redraw is due, and `finish` comes last. The text of the bar is built by the static
 * `line` from its arguments alone, so it can be checked without a terminal or a clock.
 */
#include "experiment/progress_bar.h"

#include <cmath>

#ifdef _WIN32
#include <io.h>
#define OSTREVAN_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define OSTREVAN_ISATTY(f) isatty(fileno(f))
#endif

namespace experiment {

namespace {

// Rounding comes before the split into units, so 59.6 seconds reads 1:00 and never 0:60; 3725
// seconds reads 1:02:05.
std::string duration(double seconds) {
  const long total = std::lround(std::max(0.0, seconds));
  char buffer[32];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", total / 60, total % 60);
  }
  return buffer;
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* out, std::size_t total, std::size_t stored)
    : out_(out),
      terminal_(OSTREVAN_ISATTY(out) != 0),
      total_(total),
      stored_(stored),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {
  if (terminal_) draw();
}

std::string ProgressBar::line(std::size_t done, std::size_t total, double seconds, int width) {
  // No runs to do counts as all done, which avoids a division by zero. `done` must not exceed
  // `total`, or the count of dots would be negative.
  const double share = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  // Rounding down keeps the bar from looking full too early: 99 of 100 at width 30 gives 29.7, so
  // 29 marks.
  const int filled = static_cast<int>(std::floor(share * width));
  std::string bar(1, '[');
  bar.append(static_cast<std::size_t>(filled), '#')
      .append(static_cast<std::size_t>(width - filled), '.')
      .append("] ");
  bar += std::to_string(done) + "/" + std::to_string(total) + " runs";
  // Without a finished run and some elapsed time there is no rate to estimate from. With 50 of 100
  // done in 10 seconds, the rate is 5.0 and 0:10 is left.
  if (done > 0 && seconds > 0) {
    const double rate = static_cast<double>(done) / seconds;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "  %.1f runs/s", rate);
    bar += buffer;
    bar += "  " + (done < total ? duration(static_cast<double>(total - done) / rate) + " left"
                                : duration(seconds) + " in all");
  }
  return bar;
}

void ProgressBar::draw() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // \r and erase-to-end keep the bar on one line as it shortens or grows.
  std::fprintf(out_, "\r%s\x1b[K", line(done_, total_, seconds, 30).c_str());
  std::fflush(out_);
}

void ProgressBar::advance() {
  ++done_;
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  // The last run is drawn however recent the previous redraw, so the bar reaches its end.
  if (now - lastDraw_ < std::chrono::milliseconds(100) && done_ < total_) return;
  lastDraw_ = now;
  draw();
}

void ProgressBar::finish(bool stopped) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (terminal_) {
    // `advance` may have skipped the latest runs, so the bar is brought up to date before its line
    // is ended.
    draw();
    std::fputc('\n', out_);
  }
  std::string summary = std::to_string(done_) + " of " + std::to_string(total_) + " runs done";
  if (stored_) summary += ", " + std::to_string(stored_) + " taken from earlier runs";
  char buffer[64];
  if (seconds < 1) {
    std::snprintf(buffer, sizeof buffer, " in %.0f ms", seconds * 1000);
  } else {
    std::snprintf(buffer, sizeof buffer, seconds < 10 ? " in %.1f s" : " in %.0f s", seconds);
  }
  summary += buffer;
  if (stopped)
    summary += "; stopped: the finished runs are kept, run the same command again to finish";
  std::fprintf(out_, "%s\n", summary.c_str());
  std::fflush(out_);
}

}  // namespace experiment
