#include "simulator/folder_mapping.h"

#include <cstdlib>
#include <vector>

namespace simulator {

namespace {

#ifndef _WIN32
bool hasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

ValueOrFailure<std::string> driveRoot() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (dataHome != nullptr && dataHome[0] == '/') {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      return ErrorMessage{"cannot tell where drive C lies: neither XDG_DATA_HOME nor HOME is set"};
    }
    base = std::string(home) + "/.local/share";
  }
  return base + "/Ostrevan/drive_c";
}
#endif

std::string withSeparator(std::string path) {
  if (path.back() != '/' && path.back() != '\\') path += '/';
  return path;
}

}  // namespace

ValueOrFailure<std::string> localFolder(const std::string& given) {
  if (given.empty()) return ErrorMessage{"the folder is empty"};
#ifdef _WIN32
  return withSeparator(given);
#else
  if (!hasDriveLetter(given)) return withSeparator(given);
  auto root = driveRoot();
  if (!root) return root;
  // The rest of the path maps beneath drive C's folder, with "/" for "\"; "." and ".." are
  // dropped so that the path stays inside it.
  std::string local = root.value();
  std::string part;
  const std::string rest = given.substr(2) + "/";
  for (char c : rest) {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty() && part != "." && part != "..") local += "/" + part;
    part.clear();
  }
  return local + "/";
#endif
}

ValueOrFailure<std::string> defaultFolder() { return localFolder("c:/files/"); }

}  // namespace simulator
