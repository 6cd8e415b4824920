// Reading the one-line input files: decimal integers separated by single commas, the line
// ended by CR LF.
//
// The files are written by a program, so anything else is a sign of a damaged or hand-edited
// file and is refused with the file and the column of the first fault: spaces, plus signs,
// leading zeros, empty numbers, a missing or bare line end, a second line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/value_or_failure.h"

namespace simulator {

struct NumberAt {
  int value;           // within the 16-bit range the writing program computes in
  std::size_t column;  // 1-based position of the number's first character in the line
};

// `content` is the whole file; `fileName` names it in messages.
ValueOrFailure<std::vector<NumberAt>> readNumberLine(std::string_view content,
                                                     const std::string& fileName);

// "FILE, number N (column C)" for messages about one number of a line.
std::string numberPosition(const std::string& fileName, std::size_t index, const NumberAt& number);

}  // namespace simulator
