// `clear`: removes the previous run's results before a new run.
#include <filesystem>

#include "simulator/folder_lock.h"
#include "simulator/folder_mapping.h"
#include "simulator/programs.h"
#include "simulator/result_files.h"

namespace simulator {

int runClear(const std::vector<std::string>& args, std::ostream& output, std::ostream& errors,
             std::chrono::system_clock::time_point runStart) {
  if (args.size() > 1) {
    errors << "clear: error: usage: clear [DIR]\n";
    return 1;
  }
  auto folder = args.empty() ? defaultFolder() : localFolder(args[0]);
  if (!folder) {
    errors << "clear: error: " << folder.message() << "\n";
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder.value(), error)) {
    output << "clear: " << folder.value() << " does not exist; nothing to remove\n";
    return 0;
  }
  auto lock = FolderLock::acquire(folder.value(), FolderLock::Wait::No);
  if (!lock) {
    if (lock.message() == kLockBusy) {
      // A plant run already owns the folder (maybe the one started together with us): it has
      // removed the previous results itself and is writing new ones, which must stay.
      output << "clear: a simulation run is under way in " << folder.value()
             << "; it replaces the previous results itself\n";
      return 0;
    }
    errors << "clear: error: " << lock.message() << "\n";
    return 2;
  }
  // A short `plant` run started after us may have finished before we got here: its results are
  // younger than our start and stay.
  auto removed = removeResults(folder.value(), runStart);
  if (!removed) {
    errors << "clear: error: " << removed.message() << "\n";
    return 2;
  }
  output << "clear: removed " << removed.value().size() << " result file"
         << (removed.value().size() == 1 ? "" : "s") << " from " << folder.value() << "\n";
  return 0;
}

}  // namespace simulator
