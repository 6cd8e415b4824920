// The Windows command line of the simulator launch: split again by the rules Windows programs
// use, it gives back every argument unchanged. On Windows the system's own splitter
// (CommandLineToArgvW) is asked as well.
#include "command_line/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
// shellapi.h needs the types windows.h declares: keep the two in this order.
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

using Arguments = std::vector<std::string>;

// The C runtime's splitting of a command line (the arguments after the program name).
Arguments split(const std::string& line) {
  Arguments arguments;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return arguments;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';  // "" inside quotes: a literal quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else if (backslashes > 0) {
        argument.append(backslashes, '\\');  // literal; what follows is looked at anew
      } else {
        argument += line[i++];
      }
    }
    arguments.push_back(argument);
  }
}

#ifdef _WIN32
Arguments splitBySystem(const std::string& line) {
  const std::string whole = "plant.exe " + line;
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, whole.c_str(), -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, whole.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  int count = 0;
  LPWSTR* parts = CommandLineToArgvW(wide.c_str(), &count);
  Arguments arguments;
  for (int k = 1; k < count; ++k) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, parts[k], -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, parts[k], -1, narrow.data(), bytes, nullptr, nullptr);
    narrow.pop_back();  // the terminating NUL
    arguments.push_back(narrow);
  }
  LocalFree(parts);
  return arguments;
}
#endif

TEST(WindowsCommandLine, QuotesOnlyWhatTheSplittingWouldChange) {
  const std::pair<std::string, std::string> cases[] = {
      {"0.01", "0.01"},
      {"c:/files/", "c:/files/"},
      {"c:\\files\\", "c:\\files\\"},  // backslashes before no quote are literal
      {"", "\"\""},
      {"0 .5", "\"0 .5\""},
      {"a\tb", "\"a\tb\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},                // a\"b: the backslash doubled, the quote escaped
      {"C:\\my files\\", "\"C:\\my files\\\\\""},  // a final backslash doubled before the quote
  };
  for (const auto& [argument, expected] : cases) {
    EXPECT_EQ(cmdline::quoteArgument(argument), expected) << argument;
  }
}

TEST(WindowsCommandLine, SplittingTheLineGivesTheArgumentsBack) {
  const Arguments cases[] = {
      {"c:/files/", "2", "3", "100", "0.01", "0,02"},
      {"c:/files/", "1", "2", "10", "0 .5", ""},  // a rate with a blank, an empty rate
      {"", "", ""},
      {"\"", "\\", "\\\\", "\\\"", "\"\"", "a\\\\\"b\\"},
      {"C:\\Program Files\\Ostrevan\\", "tab\there", "line\nbreak", "trailing "},
      {"Gr\xc3\xb6\xc3\x9f"
       "e 1",
       "\xe2\x82\xac"},  // UTF-8 passes through
      {},
  };
  for (const Arguments& arguments : cases) {
    const std::string line = cmdline::joinArguments(arguments);
    EXPECT_EQ(split(line), arguments) << line;
#ifdef _WIN32
    EXPECT_EQ(splitBySystem(line), arguments) << line;
#endif
  }
}

}  // namespace
