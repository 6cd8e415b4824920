// Error statuses that name where in the file something was wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jet/status.h"

namespace jet {

// "<path>: page <n>: <what>", code kCorrupt.
Status CorruptPage(std::string_view path, uint32_t page, std::string_view what);
// "<path>: <what>", code kCorrupt.
Status CorruptFile(std::string_view path, std::string_view what);
// "<path>: <what>" with the given code.
Status FileError(ErrorCode code, std::string_view path, std::string_view what);

}  // namespace jet
