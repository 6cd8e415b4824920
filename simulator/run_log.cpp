#include "simulator/run_log.h"

#include <chrono>
#include <ctime>

namespace simulator {

namespace {

std::string utcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
#ifdef _WIN32
  gmtime_s(&parts, &now);
#else
  gmtime_r(&now, &parts);
#endif
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%SZ", &parts);
  return buffer;
}

}  // namespace

RunLog::RunLog(const std::string& path, std::ostream& errors)
    : file_(path, std::ios::binary | std::ios::trunc), errors_(errors) {}

void RunLog::write(const std::string& line) {
  if (!file_.is_open()) return;
  file_ << utcNow() << " " << line << "\n";
  file_.flush();
}

void RunLog::info(const std::string& line) { write(line); }

void RunLog::error(const std::string& line) {
  write("error: " + line);
  errors_ << "plant: error: " << line << "\n";
  errors_.flush();
}

}  // namespace simulator
