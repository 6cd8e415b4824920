// The subcommands of ostrevan-mdb. Each lives in its own file and registers itself with a
// static CommandRegistration, so adding a command means adding a file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mdbtool {

// Runs a command with its arguments (after the command name); returns the exit code. Output
// goes to stdout, errors to stderr.
using CommandFunction = std::function<int(const std::vector<std::string>& args)>;

struct Command {
  std::string name;
  std::string usage;  // the arguments, e.g. "FILE TABLE"
  std::string help;   // one line
  CommandFunction run;
};

// Every registered command, in registration order.
std::vector<Command>& Commands();

struct CommandRegistration {
  CommandRegistration(std::string name, std::string usage, std::string help, CommandFunction run);
};

// Writes "ostrevan-mdb: <message>" to stderr and returns the exit code for a failure.
int Fail(const std::string& message);
// The exit code of a write the disk may or may not hold (the engine's kUncertain): neither
// made nor refused, so that no script takes it for either and writes it again, or not at all.
inline constexpr int kUncertainExit = 3;
// Writes the command's usage line to stderr and returns the exit code for a usage error.
int UsageError(const std::string& command);

}  // namespace mdbtool
