// Putting the stand-in simulator where the desktop program starts it ("c:/files/clear" and
// "c:/files/plant"), as links to the installed programs, so that an upgrade of the installation
// reaches them without another set-up step.
//
// The two programs are a pair: when either name in the folder is taken by something that is
// not the stand-in simulator (not a link to these programs and not a copy of them), another
// simulator is installed there and both names are left alone. Links to these programs are kept;
// earlier copies of the stand-in simulator (which carry its version line) are replaced by links.
// Where links cannot be made (Windows without the right to make them), copies are made instead.
#pragma once

#include <filesystem>
#include <string>

namespace demo {

// The folder beside this program's own file that holds the installed stand-in simulator: the
// package's lib/ostrevan-sim/ next to bin/, the build's simulator/ next to tools/, or the
// program's own folder (Windows). Empty when none holds both programs.
std::filesystem::path InstalledStandInFolder();

struct StandInResult {
  bool ok = false;   // false: the folder or a link could not be made
  std::string text;  // one line for the user, what was done or why not
};

// Links (or copies) `clear` and `plant` of `from` into `folder`, creating the folder.
StandInResult InstallStandInSimulator(const std::filesystem::path& from,
                                      const std::filesystem::path& folder);

}  // namespace demo
