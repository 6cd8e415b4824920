// UTF-16LE and compressed text to UTF-8 and back.
#include "format/text_codec.h"

#include <vector>

#include "util/coding.h"

namespace jet {

namespace {

// Splits the code point into six-bit groups from the top: U+20AC becomes E2 82 AC. Surrogates are
// not checked here; Utf16Sink replaces unpaired ones before calling.
void AppendCodePoint(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Appends UTF-16 code units, pairing surrogates; `pending` carries a high surrogate between
// calls so that a pair split across compressed-mode runs still joins.
class Utf16Sink {
 public:
  explicit Utf16Sink(std::string* out) : out_(out) {}
  void Unit(uint16_t u) {
    // Zero can stand for "nothing pending" because a high surrogate is at least 0xD800.
    if (pending_ != 0) {
      if (u >= 0xDC00 && u <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        AppendCodePoint(0x10000 + ((static_cast<uint32_t>(pending_) - 0xD800) << 10) + (u - 0xDC00),
                        out_);
        pending_ = 0;
        return;
      }
      // The waiting surrogate had no partner; `u` is still handled below on its own, and may
      // itself be a high surrogate that starts a new wait.
      AppendCodePoint(0xFFFD, out_);
      pending_ = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      pending_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendCodePoint(0xFFFD, out_);
    } else {
      AppendCodePoint(u, out_);
    }
  }
  // Has to follow the last unit, or a high surrogate at the end of the text would vanish without
  // its U+FFFD.
  void Finish() {
    if (pending_ != 0) AppendCodePoint(0xFFFD, out_);
    pending_ = 0;
  }

 private:
  // Not owned; it must outlive the sink.
  std::string* out_;
  uint16_t pending_ = 0;
};

uint32_t FoldLatin(uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  // 0xD7 is the multiplication sign, not a letter: adding 32 would make it equal to the division
  // sign, 0xF7.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  return cp;
}

// Next code point of UTF-8 text at `i`; malformed bytes are taken one at a time as themselves.
uint32_t NextCodePoint(std::string_view s, size_t* i) {
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  // Only two-byte sequences are joined, enough for the Latin-1 letters FoldLatin changes. Longer
  // ones come out byte by byte, and none of those bytes is altered by folding.
  if (c >= 0xC0 && c < 0xE0 && *i + 1 < s.size()) {
    const uint32_t cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[*i + 1]) & 0x3Fu);
    *i += 2;
    return cp;
  }
  *i += 1;
  return c;
}

}  // namespace

void AppendUtf16ToUtf8(const uint8_t* data, size_t size, std::string* out) {
  Utf16Sink sink(out);
  for (size_t i = 0; i + 1 < size; i += 2) {
    sink.Unit(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
  }
  sink.Finish();
}

std::string DecodeStoredText(const uint8_t* data, size_t size) {
  std::string out;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    out.reserve(size);
    Utf16Sink sink(&out);
    bool one_byte = true;
    size_t i = 2;
    while (i < size) {
      // The zero test comes before the mode test, so a zero in the low-byte place of a two-byte
      // unit is also a switch. FF FE 41 00 AC 20 00 42 reads as A, switch, U+20AC, switch, B.
      if (data[i] == 0x00) {
        one_byte = !one_byte;
        ++i;
      } else if (one_byte) {
        sink.Unit(data[i]);
        ++i;
      } else {
        // A lone last byte in two-byte mode is dropped.
        if (i + 1 >= size) break;
        sink.Unit(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
        i += 2;
      }
    }
    sink.Finish();
    return out;
  }
  out.reserve(size / 2);
  AppendUtf16ToUtf8(data, size, &out);
  return out;
}

// Never fails: a byte that starts no sequence, or one cut short by the end, becomes U+FFFD and
// reading goes on at the next byte. Continuation bytes are masked without being checked, unlike in
// Utf8ToUtf16Le.
std::string EncodeUtf16(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < utf8.size()) {
      cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < utf8.size()) {
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) |
           (utf8[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    auto put = [&out](uint32_t unit) {
      out.push_back(static_cast<char>(unit & 0xFF));
      out.push_back(static_cast<char>(unit >> 8));
    };
    // U+1F600 less 0x10000 is 0xF600; its top ten bits give D83D and its low ten DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

bool NamesEqual(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldLatin(NextCodePoint(a, &i)) != FoldLatin(NextCodePoint(b, &j))) return false;
  }
  // Both names must be used up, so "Name" does not equal "Name1".
  return i == a.size() && j == b.size();
}

// Stops at the first invalid sequence, leaving in *out what was converted before it, so the result
// is usable only when this returns true. Empty input gives true and an empty string.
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
      // A continuation byte with no lead before it, or a byte from 0xF8 up.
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
    // kMin is indexed by the number of continuation bytes: C0 80 decodes to 0 with one of them,
    // below 0x80, and is refused.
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

}  // namespace jet
