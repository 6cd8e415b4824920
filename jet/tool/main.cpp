// ostrevan-mdb: a command-line tool over the engine. It only dispatches; the commands are in
// command_*.cpp.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "command.h"
#include "platform/file_system.h"

namespace mdbtool {

std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

CommandRegistration::CommandRegistration(std::string name, std::string usage, std::string help,
                                         CommandFunction run) {
  Commands().push_back({std::move(name), std::move(usage), std::move(help), std::move(run)});
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "ostrevan-mdb: %s\n", message.c_str());
  return 1;
}

int UsageError(const std::string& command) {
  for (const Command& c : Commands()) {
    if (c.name == command) {
      std::fprintf(stderr, "usage: ostrevan-mdb %s %s\n", c.name.c_str(), c.usage.c_str());
    }
  }
  return 2;
}

}  // namespace mdbtool

namespace {

// The usage: to standard output when asked for with --help, else to standard error.
void PrintUsage(std::FILE* to) {
  std::fprintf(to, "Usage: ostrevan-mdb COMMAND ARGS...\n");
  std::fprintf(to, "  or:  ostrevan-mdb --help | --version\n\n");
  std::fprintf(to,
               "Reads and writes Access 2000 database files directly. It knows the file format,\n"
               "not the tables of any application.\n\n"
               "Commands:\n");
  for (const mdbtool::Command& c : mdbtool::Commands()) {
    std::fprintf(to, "  %-8s %-24s %s\n", c.name.c_str(), c.usage.c_str(), c.help.c_str());
  }
  std::fprintf(to,
               "\nOptions:\n"
               "  --help     show this text and exit\n"
               "  --version  show the version and exit\n\n"
               "Exit codes: 0 done, 1 the command failed (check: damage found), 2 bad usage.\n");
}

}  // namespace

int main(int argc, char** argv) {
  jet::platform::UseBinaryStandardStreams();  // dumps are the same bytes on every system
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (argc == 2 && (name == "--help" || name == "-h")) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 2 && name == "--version") {
    std::printf("ostrevan-mdb (Ostrevan-Sim) %s\n", OSTREVAN_VERSION);
    return 0;
  }
  for (const mdbtool::Command& c : mdbtool::Commands()) {
    if (c.name != name) continue;
    try {
      return c.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::bad_alloc&) {
      // The engine refuses a save it has no memory for before writing anything; what the
      // command read or printed so far stands.
      std::fputs("ostrevan-mdb: not enough memory\n", stderr);
      return 1;
    }
  }
  std::fprintf(stderr, "ostrevan-mdb: unknown command '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
