// How `plant` shows its run: in a window when it has a display, else on standard error and in
// the log only. The choice is made before anything of a window system is touched, so a run
// without a display (a script, a test, a service) never loads one.
//
//   plant [--no-window] [--close-when-done] DIR NTYPES NMACHINES NPARTS RATE1 ... RATEn
//
// --no-window: no window, as without a display. --close-when-done: the window closes by itself
// when the run has ended (for a scripted run that still wants to be watched, and to measure the
// window's cost). Both may come only before DIR, where no argument of the run can be.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace simulator {

struct PlantOptions {
  bool noWindow = false;
  bool closeWhenDone = false;
  std::vector<std::string> args;  // the run's arguments, DIR first
};

// `args` excludes the program name.
PlantOptions plantOptions(const std::vector<std::string>& args);

// The arguments of a command line as the desktop program writes it on Windows: one text, its
// parts separated by single spaces, where an empty failure rate leaves two spaces in a row (or
// a space at the end). The C runtime's own splitting would drop the empty argument, and with
// it the machine's place. Without a quote in the line the parts after the program are taken as
// they stand, empty ones included; a line with quotes was not written so and gets nothing
// (the caller then keeps the runtime's arguments).
std::optional<std::vector<std::string>> plainCommandLineArguments(const std::string& line);

// Whether a window can be shown, from the environment (`variable` returns nullptr for an unset
// one): on Windows and macOS always; elsewhere when DISPLAY or WAYLAND_DISPLAY names a display
// and QT_QPA_PLATFORM does not ask for a platform without one ("offscreen", "minimal").
bool displayAvailable(const std::function<const char*(const char*)>& variable);

}  // namespace simulator
