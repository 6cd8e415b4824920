// Catalog index keys.
#include "create_name_key.h"

#include <cctype>

namespace jet::create {

namespace {

constexpr char kValueFlag = 0x7F;  // a present value; a null is 0x00

// General sort order weights of letters, 'a' to 'z' (0: not known to the creator).
constexpr uint8_t kLetterWeight[26] = {
    0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59, 0x5B, 0x00, 0x5E, 0x60,
    0x62, 0x64, 0x66, 0x68, 0x69, 0x6B, 0x6D, 0x6F, 0x71, 0x00, 0x75, 0x76, 0x00,
};
// Digits '0' to '9' (0: not known to the creator).
constexpr uint8_t kDigitWeight[10] = {0x00, 0x38, 0x3A, 0x3C, 0, 0, 0, 0, 0, 0};

}  // namespace

std::string LongKey(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value) ^ 0x80000000u;
  std::string key(1, kValueFlag);
  for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>((v >> shift) & 0xFF));
  return key;
}

Result<std::string> NameKey(std::string_view name) {
  std::string key(1, kValueFlag);
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    uint8_t weight = 0;
    if (std::isalpha(c) && c < 0x80) weight = kLetterWeight[std::tolower(c) - 'a'];
    if (std::isdigit(c)) weight = kDigitWeight[c - '0'];
    if (c == '_') {
      key += "\x2B\x03";  // the underscore weighs two bytes
      continue;
    }
    if (weight == 0)
      return Status(ErrorCode::kUnsupported,
                    "the name \"" + std::string(name) + "\" has the character '" +
                        std::string(1, ch) + "', which the creator cannot yet index");
    key.push_back(static_cast<char>(weight));
  }
  key.push_back('\x01');  // end of the weights
  key.push_back('\x00');  // no case or accent marks follow
  return key;
}

std::string LeafEntry(std::string key, uint32_t page, uint8_t row) {
  key.push_back(static_cast<char>((page >> 16) & 0xFF));
  key.push_back(static_cast<char>((page >> 8) & 0xFF));
  key.push_back(static_cast<char>(page & 0xFF));
  key.push_back(static_cast<char>(row));
  return key;
}

}  // namespace jet::create
