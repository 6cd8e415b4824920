// Creating the plant database with the demo plant in it.
#pragma once

#include <string>

#include "jet/status.h"

namespace demo {

// Creates the plant database at `path` holding the demo plant, and returns a one-line summary
// of what it holds ("10 machines, 4 cells, ..."). The database is built under a temporary
// name beside `path` and moved into place when complete. An existing file at `path` is
// replaced only when `replace` is true; otherwise it is left alone and the call fails.
jet::Result<std::string> CreateDemoDatabase(const std::string& path, bool replace);

}  // namespace demo
