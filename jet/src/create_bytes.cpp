// UTF-8 to UTF-16LE, for names and text written into a new file.
#include "create_bytes.h"

namespace jet::create {

bool Utf8ToUtf16Le(std::string_view utf8, std::string* out) {
  out->clear();
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t extra;
    if (b0 < 0x80) {
      cp = b0;
      extra = 0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (extra > 0 && i + extra >= utf8.size()) return false;  // cut short
    for (size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendU16(*out, static_cast<uint16_t>(0xD800 + (cp >> 10)));
      AppendU16(*out, static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      AppendU16(*out, static_cast<uint16_t>(cp));
    }
  }
  return true;
}

}  // namespace jet::create
