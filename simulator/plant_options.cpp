#include "simulator/plant_options.h"

#include <string_view>

namespace simulator {

PlantOptions plantOptions(const std::vector<std::string>& args) {
  PlantOptions options;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    if (args[i] == "--no-window") {
      options.noWindow = true;
    } else if (args[i] == "--close-when-done") {
      options.closeWhenDone = true;
    } else {
      break;
    }
  }
  options.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return options;
}

std::optional<std::vector<std::string>> plainCommandLineArguments(const std::string& line) {
  // The program's path may be quoted (a path with spaces); the arguments may not.
  std::size_t programEnd = 0;
  if (!line.empty() && line[0] == '"') {
    programEnd = line.find('"', 1);
    if (programEnd == std::string::npos) return std::nullopt;
  }
  if (line.find('"', programEnd + 1) != std::string::npos) return std::nullopt;
  const std::size_t program = line.find(' ', programEnd);
  if (program == std::string::npos) return std::vector<std::string>{};
  std::vector<std::string> args;
  std::size_t from = program + 1;
  while (true) {
    const std::size_t space = line.find(' ', from);
    args.push_back(
        line.substr(from, space == std::string::npos ? std::string::npos : space - from));
    if (space == std::string::npos) break;
    from = space + 1;
  }
  return args;
}

bool displayAvailable(const std::function<const char*(const char*)>& variable) {
#if defined(_WIN32) || defined(__APPLE__)
  (void)variable;
  return true;
#else
  auto set = [&](const char* name) {
    const char* value = variable(name);
    return value != nullptr && value[0] != '\0';
  };
  if (const char* platform = variable("QT_QPA_PLATFORM")) {
    const std::string_view name(platform);
    if (name.starts_with("offscreen") || name.starts_with("minimal")) return false;
  }
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
#endif
}

}  // namespace simulator
