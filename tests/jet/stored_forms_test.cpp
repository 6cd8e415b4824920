// Stored forms decoded from bytes: text (plain and compressed) and Decimal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/text_codec.h"
#include "read/column_value.h"
#include "util/coding.h"

namespace {

TEST(StoredText, PlainAndCompressedFormsDecodeToUtf8) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stored;
    std::string utf8;
  };
  // Stored text is little-endian UTF-16 unless it begins with FF FE. After that marker each byte
  // is one character, and a zero byte switches between one-byte and two-byte characters without
  // yielding a character itself. So FF FE 'a' 00 A9 03 00 'b' gives 'a', then the unit 0x03A9 in
  // two-byte mode, then 'b'. Half a unit at the end is dropped in either form.
  const Case cases[] = {
      {"empty", {}, ""},
      {"plain UTF-16", {'a', 0, 0xA9, 0x03}, "a\xCE\xA9"},
      {"surrogate pair", {'a', 0, 0x3D, 0xD8, 0x00, 0xDE}, "a\xF0\x9F\x98\x80"},
      {"unpaired surrogate",
       {0x00, 0xD8, 'b', 0},
       "\xEF\xBF\xBD"
       "b"},
      {"odd trailing byte dropped", {'a', 0, 'b'}, "a"},
      {"compressed", {0xFF, 0xFE, 'a', 'b', 0xE9}, "ab\xC3\xA9"},
      {"compressed with a two-byte run",
       {0xFF, 0xFE, 'a', 0, 0xA9, 0x03, 0, 'b'},
       "a\xCE\xA9"
       "b"},
      {"compressed ending in the two-byte mode", {0xFF, 0xFE, 0, 0x13, 0x27}, "\xE2\x9C\x93"},
      {"compressed, cut inside a unit", {0xFF, 0xFE, 'x', 0, 0x13}, "x"},
      {"only the marker", {0xFF, 0xFE}, ""},
  };
  for (const Case& c : cases) {
    // For the cases with no stored bytes data() may be null, so the decoder has to go by the size.
    EXPECT_EQ(jet::DecodeStoredText(c.stored.data(), c.stored.size()), c.utf8) << c.name;
  }
}

TEST(StoredText, NamesMatchWithoutRegardToCase) {
  EXPECT_TRUE(jet::NamesEqual("Machine_id", "MACHINE_ID"));
  // Folding must reach past ASCII: the two letters differ in their second UTF-8 byte, A9 against
  // 89.
  EXPECT_TRUE(jet::NamesEqual("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"));  // é / É
  EXPECT_FALSE(jet::NamesEqual("PART", "PART_ID"));
  EXPECT_FALSE(jet::NamesEqual("", "A"));
}

std::vector<uint8_t> StoredDecimal(bool negative, uint64_t high, uint64_t low) {
  // Sign byte, then four little-endian 32-bit words, the most significant first.
  std::vector<uint8_t> b(17, 0);
  b[0] = negative ? 0x80 : 0x00;
  jet::PutU32(&b[1], static_cast<uint32_t>(high >> 32));
  // The cast keeps the low 32 bits, so high = 1 with low = 0 sets this word alone, which weighs
  // 2^64.
  jet::PutU32(&b[5], static_cast<uint32_t>(high));
  jet::PutU32(&b[9], static_cast<uint32_t>(low >> 32));
  jet::PutU32(&b[13], static_cast<uint32_t>(low));
  return b;
}

TEST(StoredDecimal, PlainTextWithTheColumnsScale) {
  struct Case {
    bool negative;
    uint64_t high, low;
    uint8_t scale;
    const char* text;
  };
  // The scale is the number of digits after the point, all of them written: 123400 at scale 4
  // keeps its trailing zeros as 12.3400, and 5 is padded with zeros to 0.0005.
  const Case cases[] = {
      {false, 0, 0, 0, "0"},
      {false, 0, 0, 2, "0.00"},
      {true, 0, 0, 2, "0.00"},  // no minus sign on zero
      {true, 0, 123400, 4, "-12.3400"},
      {false, 0, 5, 4, "0.0005"},
      {false, 0, 4294967296ull, 0, "4294967296"},  // crosses a word
      {false, 1, 0, 0, "18446744073709551616"},
      {false, ~0ull, ~0ull, 0, "340282366920938463463374607431768211455"},
      {true, 0, 1, 28, "-0.0000000000000000000000000001"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> stored = StoredDecimal(c.negative, c.high, c.low);
    EXPECT_EQ(jet::DecimalText(stored.data(), c.scale), c.text);
  }
}

}  // namespace
