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
