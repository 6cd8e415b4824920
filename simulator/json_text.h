// Text as a JSON string, for every JSON document the simulator and the experiment write.
#pragma once

#include <string>

namespace simulator {

// `text` between quotes, with quotes, backslashes and control characters escaped.
std::string jsonText(const std::string& text);

}  // namespace simulator
