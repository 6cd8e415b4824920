// Windows command lines; see windows_command_line.h.
#include "command_line/windows_command_line.h"

namespace cmdline {

std::string quoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only in front of a quote: there each one is doubled and the quote
    // escaped; elsewhere they stand as they are.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  // Before the closing quote, trailing backslashes are doubled so that it stays a delimiter.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string joinArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    line += quoteArgument(arguments[i]);
  }
  return line;
}

}  // namespace cmdline
