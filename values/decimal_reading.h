// Reading a decimal number from text exactly, without going through floating point, so that a
// half is recognised as a half and rounds to the even neighbour.
#pragma once

#include <QString>
#include <cstdint>

namespace decimalreading {

// Why a text gave no number, or kNone when it gave one.
enum class ReadFailure { kNone, kEmpty, kNotANumber, kOutOfRange };

struct Whole {
  int64_t value = 0;
  ReadFailure failure = ReadFailure::kNone;
};

// Reads `text` as a decimal number: blanks (spaces, tabs) around it ignored, an optional sign,
// digits with at most one '.' among or around them (at least one digit), nothing else. A
// fraction is rounded to the nearest whole number, a half to the even neighbour. A result
// outside [minimum, maximum] gives kOutOfRange.
Whole readWhole(const QString& text, int64_t minimum, int64_t maximum);

}  // namespace decimalreading
