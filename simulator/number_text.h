// Numbers as the reports show them.
#pragma once

#include <string>

namespace simulator {

// Shortest text that reads back as the same double ("12", "0.05", "1e-07"); "null" for NaN,
// as JSON has it.
std::string exactText(double value);

// For people: at most `decimals` digits after the point, trailing zeros dropped ("12",
// "0.05", "3.142"); "undefined" for NaN.
std::string readableText(double value, int decimals = 3);

}  // namespace simulator
