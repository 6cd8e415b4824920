// ostrevan-initdb: creates the plant database with the demo plant, or empty.
//
//   ostrevan-initdb [--empty] [--force | --if-missing] [PATH]
//
// PATH defaults to where the program finds "C:\Ostrevan.mdb". An existing file is refused
// (exit 2) unless --force replaces it or --if-missing leaves it alone (exit 0). The demo
// database is built under a temporary name beside PATH and put in place only when complete, so
// PATH never holds a half-filled database and a replaced file survives any failure. --empty
// makes the plant tables without rows, so that files with exact contents can be built with
// `ostrevan-mdb insert`.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/ostrevan_schema.h"
#include "jet/database.h"
#include "tools/database_path.h"
#include "tools/demo_database.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: ostrevan-initdb [--empty] [--force | --if-missing] [PATH]\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = false;
  bool if_missing = false;
  bool empty = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--force") {
      force = true;
    } else if (arg == "--if-missing") {
      if_missing = true;
    } else if (arg == "--empty") {
      empty = true;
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
  if (path.empty()) path = demo::DefaultDatabasePath();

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

  if (empty) {
    // An empty database is made in one step: there is no half-filled state to hide.
    if (existed) std::filesystem::remove(path, ec);
    auto db = jet::Database::Create(path, schema::PlantTables());
    if (!db.ok()) {
      std::fprintf(stderr, "ostrevan-initdb: %s\n", db.status().message().c_str());
      return 1;
    }
    std::printf("%s %s with the plant tables, empty.\n", existed ? "Replaced" : "Created",
                path.c_str());
    return 0;
  }
  auto summary = demo::CreateDemoDatabase(path, existed && force);
  if (!summary.ok()) {
    std::fprintf(stderr, "ostrevan-initdb: %s\n", summary.status().message().c_str());
    return 1;
  }
  std::printf("%s the demo plant database %s: %s.\n", existed ? "Replaced" : "Created",
              path.c_str(), summary->c_str());
  return 0;
}
