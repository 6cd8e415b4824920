// `plant` with its window: the run in this process, the window in a process of its own beside it
// (window_process.h), or, where the system offers no such process, the window on the main thread
// and the run on another.
//
// The window's process is made before the window system is reached, so connecting to the display
// and building the window take nothing from the run. Should the display turn out to be unusable
// after all, the run goes on without a window, as a run without a display does.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace simulator {

// Gives the run's exit code, as runPlant gives it, once the window is done with the run: the
// window stays open after the run has ended until the user closes it (or closes at once with
// `closeWhenDone`). Without a usable display, as soon as the run ends.
int runPlantWithWindow(const std::vector<std::string>& args, std::ostream& errors,
                       bool closeWhenDone, int argc, char** argv);

}  // namespace simulator
