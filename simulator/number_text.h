// Numbers as the reports show them.
#pragma once

#include <string>

namespace simulator {

// Shortest text that reads back as the same double ("12", "0.05", "1e-07").
std::string exactText(double value);

// For people: whole numbers as they are, others with `decimals` digits after the point.
std::string readableText(double value, int decimals = 3);

}  // namespace simulator
