// The command line of a program started on Windows, built so that the started program splits
// it back into exactly the arguments given.
//
// Windows hands a new process one text, not a list; each program splits it itself, by the rules
// of the C runtime (and CommandLineToArgvW): blanks and tabs separate arguments outside quotes;
// a double quote opens or closes a quoted part; 2n backslashes before a quote stand for n
// backslashes and the quote is a delimiter, 2n+1 stand for n backslashes and a literal quote;
// backslashes before anything else are literal. Joining the arguments with blanks therefore
// turns a failure rate stored as "0 .5" into two arguments and drops an empty one. Plain C++,
// no Qt, so the rule is tested on every platform and the launch on Windows uses it.
#pragma once

#include <string>
#include <vector>

namespace cmdline {

// One argument as it must stand in the command line: unchanged when it has no blank, tab,
// line break or quote and is not empty, else in quotes with its backslashes and quotes escaped.
std::string quoteArgument(const std::string& argument);

// The arguments quoted one by one and separated by single blanks (without the program name,
// which the caller puts in front).
std::string joinArguments(const std::vector<std::string>& arguments);

}  // namespace cmdline
