// UTF-8 validation; see utf8_check.h.
#include "utf8_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace mdbtool {

std::string Utf8Fault(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII, the whole of most input, passes eight bytes at a time.
    while (i + 8 <= text.size()) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    if (i >= text.size()) break;
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // The length a lead byte announces, and the range its first continuation byte must lie in
    // so that the form is the shortest one and names no surrogate and nothing past U+10FFFF.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    bool whole = length > 0 && i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k) {
      const auto c = static_cast<uint8_t>(text[i + k]);
      whole = k == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
    }
    if (!whole) {
      char shown[8];
      std::snprintf(shown, sizeof shown, "%02X", b);
      return "not valid UTF-8 at character " + std::to_string(i + 1) + ": byte " + shown +
             " begins no well-formed character here (a stray byte, an overlong form, a "
             "surrogate half, or a character cut short)";
    }
    i += length;
  }
  return "";
}

}  // namespace mdbtool
