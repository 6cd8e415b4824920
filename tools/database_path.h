// Where ostrevan-initdb makes the database by default: "C:\\Ostrevan.mdb" as this system places
// it (as it stands on Windows; elsewhere mapped under drive C's folder by the program's own
// mapping, which needs Qt).
#pragma once

#include <string>

namespace demo {

std::string DefaultDatabasePath();

}  // namespace demo
