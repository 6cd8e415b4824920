#include "simulator/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace simulator {

std::string exactText(double value) {
  if (!std::isfinite(value)) return "null";  // JSON has no infinities; the model makes none
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string readableText(double value, int decimals) {
  if (std::isnan(value)) return "undefined";
  char buffer[64];
  if (std::nearbyint(value) == value && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  }
  // Sums of interrupted work come out a hair off whole numbers: 158430.000 reads as 158430.
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace simulator
