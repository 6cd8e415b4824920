#include "simulator/process_start.h"

#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <unistd.h>
#endif

namespace simulator {

namespace {

std::chrono::system_clock::time_point aFewSecondsAgo() {
  return std::chrono::system_clock::now() - std::chrono::seconds(5);
}

}  // namespace

std::chrono::system_clock::time_point processStartTime() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
    return aFewSecondsAgo();
  // FILETIME counts 100 ns steps from 1601-01-01; the Unix epoch is 11644473600 s later.
  const unsigned long long steps =
      (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  const long long sinceEpoch = static_cast<long long>(steps / 10) - 11644473600LL * 1000000;
  return std::chrono::system_clock::time_point(std::chrono::microseconds(sinceEpoch));
#elif defined(__linux__)
  // /proc/self/stat field 22 is the start in clock ticks after boot; /proc/stat's btime is the
  // boot in seconds since the epoch. Both round down, so the result errs on the early side,
  // which only makes `clear` keep more.
  std::ifstream statFile("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  const std::size_t afterName = stat.rfind(')');
  if (afterName == std::string::npos) return aFewSecondsAgo();
  std::istringstream fields(stat.substr(afterName + 1));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return aFewSecondsAgo();
  std::ifstream bootFile("/proc/stat");
  std::string word;
  long long bootSeconds = -1;
  while (bootFile >> word) {
    if (word == "btime") {
      bootFile >> bootSeconds;
      break;
    }
  }
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (bootSeconds < 0 || ticksPerSecond <= 0) return aFewSecondsAgo();
  const long long micros =
      bootSeconds * 1000000LL + static_cast<long long>(startTicks) * 1000000LL / ticksPerSecond;
  return std::chrono::system_clock::time_point(std::chrono::microseconds(micros));
#else
  return aFewSecondsAgo();
#endif
}

}  // namespace simulator
