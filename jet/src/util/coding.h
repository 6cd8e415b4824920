// Little-endian integers as the file stores them: read from and written to raw byte buffers,
// to byte positions of a page held as a string, and appended to a growing string.
//
// Every multi-byte number of the format is little-endian, except the key bytes and row pointers
// of index entries, which are big-endian so that byte order is key order (GetBig and PutBig). The
// engine reads and writes numbers only through this header, so that there is one definition of the
// byte order and each caller's code says which field it touches, not how.
//
// Callers check bounds before calling: these helpers assume the bytes are there, so they can be
// used on the scan's hot path without a test per byte. All are inline, so a call compiles to
// the same loads and stores as the expression written out in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace jet {

// The same bytes seen as unsigned, for buffers held as char (std::string, char arrays).
inline const uint8_t* AsBytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }
inline uint8_t* AsBytes(char* p) { return reinterpret_cast<uint8_t*>(p); }

inline uint8_t GetU8(const uint8_t* p) { return p[0]; }
inline uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (static_cast<uint16_t>(p[1]) << 8));
}
inline uint32_t GetU24(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16);
}
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t GetU64(const uint8_t* p) {
  return static_cast<uint64_t>(GetU32(p)) | (static_cast<uint64_t>(GetU32(p + 4)) << 32);
}
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
inline int64_t GetI64(const uint8_t* p) { return static_cast<int64_t>(GetU64(p)); }
inline float GetF32(const uint8_t* p) {
  uint32_t bits = GetU32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
inline double GetF64(const uint8_t* p) {
  uint64_t bits = GetU64(p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline void PutU8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, static_cast<uint16_t>(v));
  PutU16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline void PutU64(uint8_t* p, uint64_t v) {
  PutU32(p, static_cast<uint32_t>(v));
  PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}

// One page of a file being built, zero-filled, or a page read for rewriting.
using PageImage = std::string;

// The same at byte `at` of a page or record held as a string.
inline uint16_t GetU16(std::string_view b, size_t at) { return GetU16(AsBytes(b.data() + at)); }
inline uint32_t GetU32(std::string_view b, size_t at) { return GetU32(AsBytes(b.data() + at)); }

inline void PutU8(std::string& b, size_t at, uint8_t v) { b[at] = static_cast<char>(v); }
inline void PutU16(std::string& b, size_t at, uint16_t v) { PutU16(AsBytes(b.data() + at), v); }
inline void PutU32(std::string& b, size_t at, uint32_t v) { PutU32(AsBytes(b.data() + at), v); }
inline void PutBytes(std::string& b, size_t at, std::string_view bytes) {
  std::memcpy(b.data() + at, bytes.data(), bytes.size());
}

// `n` (at most 4) bytes at `at`, most significant first: the key bytes and row pointers of
// index entries, where byte order must be key order.
inline uint32_t GetBig(std::string_view b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}
inline void PutBig(std::string& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * (n - 1 - i))) & 0xFF);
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

}  // namespace jet
