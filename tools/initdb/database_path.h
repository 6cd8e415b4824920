// Where ostrevan-initdb makes the database and puts the simulator by default: "C:\\Ostrevan.mdb" as this system places
// it (as it stands on Windows; elsewhere mapped under drive C's folder by the program's own
// mapping, which needs Qt).
#pragma once

#include <string>

namespace demo {

std::string DefaultDatabasePath();
// The folder the desktop program starts the simulator from, "c:/files", placed alike.
std::string DefaultSimulatorFolder();

}  // namespace demo
