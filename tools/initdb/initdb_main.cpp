// ostrevan-initdb: creates the plant database with the demo plant, or empty, and puts the
// stand-in simulator where the desktop program starts it.
//
//   ostrevan-initdb [--empty] [--force | --if-missing] [--with-stand-in-simulator] [PATH]
//
// PATH defaults to where the program finds "C:\Ostrevan.mdb". An existing file is refused
// (exit 2) unless --force replaces it or --if-missing leaves it alone (exit 0). The demo
// database is built under a temporary name beside PATH and put in place only when complete, so
// PATH never holds a half-filled database and a replaced file survives any failure. --empty
// makes the plant tables without rows, so that files with exact contents can be built with
// `ostrevan-mdb insert`. --with-stand-in-simulator also links the installed stand-in simulator
// into the simulator's folder (see stand_in_simulator.h); --force never reaches that.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "jet/database.h"
#include "schema/ostrevan_schema.h"
#include "tools/demo_database.h"
#include "tools/initdb/database_path.h"
#include "tools/initdb/stand_in_simulator.h"

namespace {

constexpr char kUsage[] =
    "Usage: ostrevan-initdb [--empty] [--force | --if-missing] [--with-stand-in-simulator] "
    "[PATH]\n";

constexpr char kHelp[] = R"(
Creates the Ostrevan-Sim plant database with the demo plant at PATH, by default where the
desktop program finds "C:\Ostrevan.mdb" (on Linux ~/.local/share/Ostrevan/drive_c/Ostrevan.mdb,
or under $XDG_DATA_HOME). An existing file is left as it is.

Options:
  --empty            the plant tables without rows
  --if-missing       leave an existing database alone and exit 0
  --force            replace an existing database
  --with-stand-in-simulator
                     also put the stand-in simulator's clear and plant into the simulator's
                     folder ("c:/files", on Linux drive_c/files beside the database's default
                     place) as links to the installed programs, so that upgrades reach them; a
                     simulator of another kind found there is left in place
  --help             show this text and exit
  --version          show the version and exit

Set-up after installing the package, once:
  ostrevan-initdb --if-missing --with-stand-in-simulator

Exit codes: 0 done, 1 the database or the simulator could not be put in place, 2 the database
exists already (without --if-missing or --force), 64 bad usage.
)";

int UsageError() {
  std::fputs(kUsage, stderr);
  return 64;
}

// Creates the database at `path` as the options ask; the exit code.
int CreateDatabase(const std::string& path, bool empty, bool force, bool if_missing) {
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

int InstallSimulator() {
  const std::filesystem::path from = demo::InstalledStandInFolder();
  if (from.empty()) {
    std::fprintf(stderr,
                 "ostrevan-initdb: the stand-in simulator (clear and plant) is not installed "
                 "beside this program; nothing was put into the simulator's folder.\n");
    return 1;
  }
  const demo::StandInResult result =
      demo::InstallStandInSimulator(from, demo::DefaultSimulatorFolder());
  if (!result.ok) {
    std::fprintf(stderr, "ostrevan-initdb: %s\n", result.text.c_str());
    return 1;
  }
  std::printf("%s\n", result.text.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = false;
  bool if_missing = false;
  bool empty = false;
  bool simulator = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--force") {
      force = true;
    } else if (arg == "--if-missing") {
      if_missing = true;
    } else if (arg == "--empty") {
      empty = true;
    } else if (arg == "--with-stand-in-simulator") {
      simulator = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("ostrevan-initdb (Ostrevan-Sim) %s\n", OSTREVAN_VERSION);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "ostrevan-initdb: unknown option %s\n", arg.c_str());
      return UsageError();
    } else if (path.empty()) {
      path = arg;
    } else {
      return UsageError();
    }
  }
  if (force && if_missing) return UsageError();
  if (path.empty()) path = demo::DefaultDatabasePath();

  const int database = CreateDatabase(path, empty, force, if_missing);
  const int installed = simulator ? InstallSimulator() : 0;
  return database != 0 ? database : installed;
}
