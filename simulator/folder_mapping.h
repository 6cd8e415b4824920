// Where the simulator's folder lies on this system: a drive path ("c:/files/", "c:\files\")
// maps as the desktop program maps its fixed paths (base/paths.h), other paths are used as given.
// The mapping of drive C, and where the two sides differ on purpose, is written once in
// docs/drive-c.md.
#pragma once

#include <string>

#include "simulator/value_or_failure.h"

namespace simulator {

// The local folder for `given`, ending in a separator.
ValueOrFailure<std::string> localFolder(const std::string& given);

// The folder the desktop program's "c:/files/" stands for on this system.
ValueOrFailure<std::string> defaultFolder();

}  // namespace simulator
