// The line `plant --version` and `clear --version` print. The install script looks for it in
// files already in the simulator's folder, to tell an earlier copy of these programs (which it
// replaces) from another simulator (which it leaves alone).
#pragma once

namespace simulator {

inline constexpr char kVersionLine[] = "ostrevan-stand-in-simulator 1.0";

}  // namespace simulator
