// `plant` with its window: the run beside it (background_run.h), the window on the main thread.
//
// The run is started before the window system is reached, so connecting to the display and
// building the window take nothing from it. Should the display turn out to be unusable after
// all, the run goes on without a window, as a run without a display does.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace simulator {

// Ends the program with the run's exit code, as runPlant gives it, once the window is closed;
// the window stays open after the run has ended until the user closes it (or closes at once
// with `closeWhenDone`). Without a usable display it returns the exit code when the run ends.
int runPlantWithWindow(const std::vector<std::string>& args, std::ostream& errors,
                       bool closeWhenDone, int argc, char** argv);

}  // namespace simulator
