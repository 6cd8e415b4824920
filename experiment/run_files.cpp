/*
 * Keeps one small file for each run in a folder under the output folder. The writer puts the text
 * under a name that begins with a dot and then renames it; the reader skips dot names and takes
 * the key from the file's stem. The extension alone tells a finished run from a failed one, so
 * both sides must keep the same naming.
 */
#include "experiment/run_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "experiment/run_store.h"

namespace experiment {

namespace {

namespace fs = std::filesystem;

fs::path folderOf(const std::string& outFolder) { return fs::path(outFolder) / kRunFilesName; }

std::string wholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Outcome<> writeRunFile(const std::string& outFolder, const std::string& key,
                       const RunFigures& figures) {
  const fs::path folder = folderOf(outFolder);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return failure("cannot create " + folder.string() + ": " + error.message());
  const std::string name = key + (figures.ok() ? ".run" : ".failed");
  const fs::path temporary = folder / ("." + name + ".writing");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // The line end doubles as the mark of a whole text: readRunFiles passes over a file without
    // it.
    out << (figures.ok() ? RunStore::line(key, figures) : figures.failure) << '\n';
    // Buffered text may fail to reach the disk only here, so the stream is tested after the flush.
    out.flush();
    if (!out) return failure("cannot write " + temporary.string());
  }
  // The block above has closed the stream by now, and both names lie in one folder, so the rename
  // moves no data.
  fs::rename(temporary, folder / name, error);
  if (error) return failure("cannot rename " + temporary.string() + ": " + error.message());
  return {};
}

RunFiles readRunFiles(const std::string& outFolder) {
  RunFiles files;
  std::error_code error;
  for (fs::directory_iterator it(folderOf(outFolder), error), end; !error && it != end;
       it.increment(error)) {
    const fs::path path = it->path();
    const std::string name = path.filename().string();
    if (name.empty() || name[0] == '.') continue;  // a temporary still being written
    std::string text = wholeFile(path);
    if (text.empty() || text.back() != '\n') continue;
    text.pop_back();
    if (path.extension() == ".run") {
      std::string key;
      RunFigures figures;
      // The key inside must match the file's name, so a copy under another name does not count.
      if (RunStore::parse(text, &key, &figures) && key == path.stem().string())
        files.finished[key] = std::move(figures);
    } else if (path.extension() == ".failed") {
      files.failed[path.stem().string()] = text;
    }
  }
  return files;
}

void removeRunFiles(const std::string& outFolder) {
  std::error_code error;
  fs::remove_all(folderOf(outFolder), error);
}

}  // namespace experiment
