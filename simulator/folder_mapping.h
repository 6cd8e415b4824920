// Where the simulator's folder lies on this system.
//
// The desktop program passes "c:/files/" on Windows. Elsewhere drive C is the folder
// "Ostrevan/drive_c" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share), and the
// program passes that mapped folder; a literal drive path ("c:/files/", "c:\files\") is mapped
// the same way here, so both forms reach the same folder. Other paths are used as given.
#pragma once

#include <string>

#include "simulator/value_or_failure.h"

namespace simulator {

// The local folder for `given`, ending in a separator.
ValueOrFailure<std::string> localFolder(const std::string& given);

// The folder the desktop program's "c:/files/" stands for on this system.
ValueOrFailure<std::string> defaultFolder();

}  // namespace simulator
