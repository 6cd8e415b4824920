// Little-endian stores into a page image, for building a new database file.
//
// Every multi-byte number of the format is little-endian, except the key bytes and row pointers
// of index entries, which are big-endian so that byte order is key order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace jet::create {

inline constexpr size_t kPageSize = 4096;  // every Jet 4 page

// One page of the file being built, zero-filled.
using PageImage = std::string;

inline void PutU8(PageImage& p, size_t at, uint8_t v) { p[at] = static_cast<char>(v); }

inline void PutU16(PageImage& p, size_t at, uint16_t v) {
  p[at] = static_cast<char>(v & 0xFF);
  p[at + 1] = static_cast<char>(v >> 8);
}

inline void PutU32(PageImage& p, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutBytes(PageImage& p, size_t at, std::string_view bytes) {
  std::memcpy(p.data() + at, bytes.data(), bytes.size());
}

// Appending forms, for building variable-length structures.
inline void AppendU8(std::string& s, uint8_t v) { s.push_back(static_cast<char>(v)); }

inline void AppendU16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

inline void AppendU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void AppendDouble(std::string& s, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// UTF-8 to UTF-16LE; false when `utf8` is not valid UTF-8.
bool Utf8ToUtf16Le(std::string_view utf8, std::string* out);

}  // namespace jet::create
