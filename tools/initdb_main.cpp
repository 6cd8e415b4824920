// ostrevan-initdb: creates the plant database with the demo plant.
//
//   ostrevan-initdb [--force | --if-missing] [PATH]
//
// PATH defaults to where the program finds "C:\Ostrevan.mdb". An existing file is refused
// (exit 2) unless --force replaces it or --if-missing leaves it alone (exit 0). The new
// database is built under a temporary name beside PATH and put in place only when complete, so
// PATH never holds a half-filled database and a replaced file survives any failure.
#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/paths.h"
#include "tools/demo_database.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: ostrevan-initdb [--force | --if-missing] [PATH]\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = false;
  bool if_missing = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--force") {
      force = true;
    } else if (arg == "--if-missing") {
      if_missing = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "ostrevan-initdb: unknown option %s\n", arg.c_str());
      return Usage();
    } else if (path.empty()) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (force && if_missing) return Usage();
  if (path.empty()) path = paths::localPath(paths::kDatabase).toStdString();

  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  if (existed) {
    if (if_missing) {
      std::printf("%s exists already; left as it is.\n", path.c_str());
      return 0;
    }
    if (!force) {
      std::fprintf(stderr,
                   "ostrevan-initdb: %s exists already; left as it is (--force replaces it).\n",
                   path.c_str());
      return 2;
    }
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);

  auto summary = demo::CreateDemoDatabase(path, existed && force);
  if (!summary.ok()) {
    std::fprintf(stderr, "ostrevan-initdb: %s\n", summary.status().message().c_str());
    return 1;
  }
  std::printf("%s the demo plant database %s: %s.\n", existed ? "Replaced" : "Created",
              path.c_str(), summary->c_str());
  return 0;
}
