#include "simulator/run_arguments.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "simulator/input_files.h"

namespace simulator {

namespace {

constexpr int kMaxPartTypes = 1000;
constexpr std::int64_t kMaxParts = std::int64_t{1} << 50;  // keeps part counts exact in doubles

bool allDigits(const std::string& text, std::size_t from) {
  if (from >= text.size()) return false;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

std::string argumentName(std::size_t index, const std::string& what) {
  return "argument " + std::to_string(index + 1) + " (" + what + ")";
}

// A whole number between `low` and `high`, with a message naming the argument.
ValueOrFailure<std::int64_t> parseCount(const std::vector<std::string>& args, std::size_t index,
                                        const std::string& what, std::int64_t low,
                                        std::int64_t high) {
  const std::string& text = args[index];
  const std::string name = argumentName(index, what);
  const bool negative = !text.empty() && text[0] == '-';
  if (!allDigits(text, negative ? 1 : 0)) {
    return ErrorMessage{name + ": \"" + text + "\" is not a whole number"};
  }
  if (negative && low >= 0) return ErrorMessage{name + ": " + text + " is negative"};
  const std::size_t significant = text.find_first_not_of('0', negative ? 1 : 0);
  if (significant == std::string::npos ? false : text.size() - significant > 18) {
    return ErrorMessage{
        name + ": " + text + " is too " + (negative ? "small" : "large") + " (" +
        (negative ? "at least " + std::to_string(low) : "at most " + std::to_string(high)) + ")"};
  }
  const std::int64_t value = std::strtoll(text.c_str(), nullptr, 10);
  if (value < low || value > high) {
    return ErrorMessage{name + ": " + text + " is outside " + std::to_string(low) + ".." +
                        std::to_string(high)};
  }
  return value;
}

}  // namespace

ValueOrFailure<double> parseRate(const std::string& text) {
  if (text.empty()) return ErrorMessage{"the rate is empty"};
  std::size_t i = 0;
  if (text[0] == '-' || text[0] == '+') ++i;
  std::string normal(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i));
  std::size_t mantissaDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') normal += text[i++], ++mantissaDigits;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    normal += '.';
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      normal += text[i++], ++mantissaDigits;
  }
  if (mantissaDigits == 0) return ErrorMessage{"\"" + text + "\" is not a number"};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) normal += text[i++];
    std::size_t exponentDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      normal += text[i++], ++exponentDigits;
    if (exponentDigits == 0) return ErrorMessage{"\"" + text + "\" is not a number"};
  }
  if (i != text.size()) return ErrorMessage{"\"" + text + "\" is not a number"};
  // strtod after the text is known to be a plain number, in the "C" form: only the separator
  // could depend on the locale, and a program's locale stays "C" unless it asks otherwise.
  const double value = std::strtod(normal.c_str(), nullptr);
  if (!std::isfinite(value)) return ErrorMessage{"\"" + text + "\" is too large"};
  if (value < 0) return ErrorMessage{text + " is negative"};
  return value == 0 ? 0.0 : value;  // no negative zero in reports
}

ValueOrFailure<RunArguments> parseRunArguments(const std::vector<std::string>& args) {
  const char* usage = "usage: plant DIR NTYPES NMACHINES NPARTS RATE1 ... RATEn (n = NMACHINES)";
  if (args.size() < 4) {
    return ErrorMessage{"expected at least 4 arguments, got " + std::to_string(args.size()) + "; " +
                        usage};
  }
  RunArguments run;
  run.folder = args[0];
  if (run.folder.empty()) return ErrorMessage{argumentName(0, "DIR") + " is empty"};
  auto types = parseCount(args, 1, "NTYPES, the number of part types", 1, kMaxPartTypes);
  if (!types) return ErrorMessage{types.message()};
  auto machines = parseCount(args, 2, "NMACHINES, the highest machine number", 0, kMaxMachines);
  if (!machines) return ErrorMessage{machines.message()};
  auto parts = parseCount(args, 3, "NPARTS, the number of parts", -kMaxParts, kMaxParts);
  if (!parts) return ErrorMessage{parts.message()};
  run.partTypes = static_cast<int>(types.value());
  run.machines = static_cast<int>(machines.value());
  run.parts = parts.value();
  const std::size_t expected = 4 + static_cast<std::size_t>(run.machines);
  if (args.size() != expected) {
    return ErrorMessage{"NMACHINES is " + std::to_string(run.machines) +
                        ", so NPARTS must be followed by " + std::to_string(run.machines) +
                        " failure rate" + (run.machines == 1 ? "" : "s") +
                        ", one per machine; got " + std::to_string(args.size() - 4) + " (" +
                        std::to_string(args.size()) + " arguments in all); " + usage};
  }
  for (int m = 1; m <= run.machines; ++m) {
    const std::size_t index = 3 + static_cast<std::size_t>(m);
    if (args[index].empty()) {
      run.failureRates.push_back(0);
      run.machinesWithoutRate.push_back(m);
      continue;
    }
    auto rate = parseRate(args[index]);
    if (!rate) {
      return ErrorMessage{argumentName(index, "RATE" + std::to_string(m) +
                                                  ", the failure rate of machine " +
                                                  std::to_string(m)) +
                          ": " + rate.message()};
    }
    run.failureRates.push_back(rate.value());
  }
  return run;
}

}  // namespace simulator
