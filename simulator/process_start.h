// When the running process was started, by the operating system's account.
//
// `clear` removes only results older than its own start. The desktop program starts `clear`
// before `plant`, so anything the new `plant` writes is younger than `clear`'s start, even if
// `clear` itself gets to run only after a short `plant` run has finished.
#pragma once

#include <chrono>

namespace simulator {

// Where the system cannot tell, a moment a few seconds before now: the results of a run that
// ended in those seconds stay, and the next `plant` replaces them anyway.
std::chrono::system_clock::time_point processStartTime();

}  // namespace simulator
