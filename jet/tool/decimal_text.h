// Decimal text of whole numbers for the dump's output buffer, as 8-byte pieces.
//
// A value's text and the comma after it are worked out into one 64-bit word and stored with one
// 8-byte write: the row is then put together by stores and additions alone, and no branch
// depends on a number's length, which in the plant's columns changes from row to row and would
// be guessed wrong by the processor again and again. The numbers below 10,000 come from a table
// built when the program is compiled; five digits are one digit and a table entry. The text is
// the same as std::to_chars gives.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace mdbtool {

namespace decimal_detail {

// For 0..9999: the text without leading zeros in the low bytes (the first in memory on a
// little-endian CPU), then a comma, and in the top byte the length of both.
constexpr std::array<uint64_t, 10000> ShortPieces() {
  std::array<uint64_t, 10000> pieces{};
  for (uint32_t u = 0; u < 10000; ++u) {
    const uint32_t digits = u >= 1000 ? 4 : u >= 100 ? 3 : u >= 10 ? 2 : 1;
    uint64_t word = 0;
    uint32_t rest = u;
    for (uint32_t k = digits; k-- > 0; rest /= 10) word |= uint64_t{'0' + rest % 10} << (8 * k);
    pieces[u] = word | (uint64_t{','} << (8 * digits)) | (uint64_t{digits + 1} << 56);
  }
  return pieces;
}

// For 0..9999: the four digits with leading zeros.
constexpr std::array<uint32_t, 10000> FourDigits() {
  std::array<uint32_t, 10000> digits{};
  for (uint32_t u = 0; u < 10000; ++u) {
    uint32_t rest = u;
    for (uint32_t k = 4; k-- > 0; rest /= 10) digits[u] |= uint32_t{'0' + rest % 10} << (8 * k);
  }
  return digits;
}

inline constexpr std::array<uint64_t, 10000> kShortPieces = ShortPieces();
inline constexpr std::array<uint32_t, 10000> kFourDigits = FourDigits();

}  // namespace decimal_detail

// Whether the pieces below can be used: their bytes are laid out for a little-endian CPU.
inline constexpr bool kDecimalPieces = std::endian::native == std::endian::little;

// For 0 <= u < 10,000: the text of `u` and a comma in the low bytes, their length in the top
// byte; one load.
inline uint64_t SmallDecimalPiece(uint32_t u) { return decimal_detail::kShortPieces[u]; }

// The text of `v` followed by a comma, in the low bytes of *word (the rest is scratch); returns
// the length of both, or 0 when they do not fit in 8 bytes (|v| of 100,000 or more).
inline uint32_t DecimalPiece(int64_t v, uint64_t* word);

// For 0 <= u < 100,000: the text of `u` and a comma in the low bytes, their length in the top
// byte.
inline uint64_t MediumDecimalPiece(uint32_t u) {
  using namespace decimal_detail;
  const uint32_t high = u / 10000;
  const uint32_t low = u - high * 10000;
  // Both forms are worked out and one is chosen by a mask, without a branch on the length
  // (which the compiler would make of a choice between two loads).
  const uint64_t short_piece = kShortPieces[low];
  const uint64_t five = (uint64_t{'0'} + high) | (uint64_t{kFourDigits[low]} << 8) |
                        (uint64_t{','} << 40) | (uint64_t{6} << 56);
  const uint64_t is_five = 0 - static_cast<uint64_t>(high != 0);
  return (five & is_five) | (short_piece & ~is_five);
}

inline uint32_t DecimalPiece(int64_t v, uint64_t* word) {
  const bool negative = v < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  if (magnitude >= 100000) return 0;
  uint64_t piece = MediumDecimalPiece(static_cast<uint32_t>(magnitude));
  uint32_t length = static_cast<uint32_t>(piece >> 56);
  if (negative) {
    piece = (piece << 8) | '-';
    ++length;
  }
  *word = piece;
  return length;
}

}  // namespace mdbtool
