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

// Whether a window can be shown, from the environment (`variable` returns nullptr for an unset
// one): on Windows and macOS always; elsewhere when DISPLAY or WAYLAND_DISPLAY names a display
// and QT_QPA_PLATFORM does not ask for a platform without one ("offscreen", "minimal").
bool displayAvailable(const std::function<const char*(const char*)>& variable);

}  // namespace simulator
