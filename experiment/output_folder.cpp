/*
 * Tests, creates and fills the folder that takes the results. The functions share no state, but
 * their order matters: the check changes nothing on disk, and writing a file does not create its
 * folder, so `createFolder` has to come before `writeWholeFile`. Failures come back as one-line
 * messages in the Outcome.
 */
#include "experiment/output_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <io.h>
#define OSTREVAN_WRITABLE(p) (_access((p), 2) == 0)
#else
#include <unistd.h>
// On POSIX, adding an entry to a folder takes search permission as well as write permission.
#define OSTREVAN_WRITABLE(p) (access((p), W_OK | X_OK) == 0)
#endif

namespace experiment {

namespace fs = std::filesystem;

Outcome<> checkOutputFolder(const std::string& folder) {
  std::error_code error;
  // A relative name such as `results` needs its full path, or there would be no parents to climb.
  fs::path path = fs::absolute(fs::path(folder), error);
  if (error) return failure("--out " + folder + ": " + error.message());
  // The folder itself, or the nearest parent that exists, decides.
  fs::path existing = path;
  while (!fs::exists(existing, error)) {
    // The root is its own parent, so the comparison ends the climb there.
    if (!existing.has_parent_path() || existing.parent_path() == existing) {
      return failure("--out " + folder + ": no part of the path exists");
    }
    existing = existing.parent_path();
  }
  if (!fs::is_directory(existing, error)) {
    return failure("--out " + folder + ": " + existing.string() + " is not a folder");
  }
  if (!OSTREVAN_WRITABLE(existing.string().c_str())) {
    return failure("--out " + folder + ": cannot write in " + existing.string() + ": " +
                   std::strerror(errno));
  }
  return {};
}

Outcome<> createFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return failure("cannot create the folder " + folder + ": " + error.message());
  return {};
}

Outcome<> writeWholeFile(const std::string& folder, const std::string& name,
                         const std::string& content) {
  const fs::path path = fs::path(folder) / name;
  // The temporary file sits in the same folder, which keeps the rename within one file system.
  const fs::path temporary = fs::path(path.string() + ".writing");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushing brings out write errors before the test below; the end of the block then closes the
    // file ahead of the rename.
    out.flush();
    if (!out) return failure("cannot write " + temporary.string() + ": " + std::strerror(errno));
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) return failure("cannot write " + path.string() + ": " + error.message());
  return {};
}

}  // namespace experiment
