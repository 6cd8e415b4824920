// Page changes; see page_changes.h.
#include "page_changes.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bytes.h"

namespace jet {

namespace {

constexpr size_t kPageHeader = 6;
constexpr size_t kRangeHeader = 4;

// Appends `v` as `n` (2 or 4) little-endian bytes.
void Append(std::string* out, uint32_t v, size_t n) {
  const size_t at = out->size();
  out->resize(at + n);
  if (n == 2) {
    PutU16(AsBytes(out->data() + at), static_cast<uint16_t>(v));
  } else {
    PutU32(AsBytes(out->data() + at), v);
  }
}

// Bit p of the result: byte `at + p` of `a` and of `b` differ, for the 64 bytes from `at`.
inline uint64_t DifferingBytes(const char* a, const char* b, size_t at) {
#if defined(__SSE2__)
  uint64_t equal = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at + 16 * k));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at + 16 * k));
    equal |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))))
             << (16 * k);
  }
  return ~equal;
#else
  uint64_t differ = 0;
  for (size_t j = 0; j < 64; ++j) differ |= static_cast<uint64_t>(a[at + j] != b[at + j]) << j;
  return differ;
#endif
}

// The first set bit at or after `from` in `words` (`count` of them, bit p of the whole being
// bit p % 64 of word p / 64), or `count` * 64 when there is none.
inline size_t NextSetBit(const uint64_t* words, size_t count, size_t from) {
  size_t k = from / 64;
  if (k >= count) return count * 64;
  uint64_t w = words[k] & (~uint64_t{0} << (from % 64));
  while (w == 0) {
    if (++k == count) return count * 64;
    w = words[k];
  }
  return k * 64 + static_cast<size_t>(std::countr_zero(w));
}

}  // namespace

bool AppendPageChange(uint32_t page, std::string_view before, std::string_view after,
                      std::string* out) {
  // A range ends where more equal bytes follow than a range's header takes: a new range would
  // then cost no more. The differing bytes are found 64 at a time as bits, and where each range
  // ends as the first run of that many equal bytes after its start, so that a stretch of
  // shifted entries costs a few operations per 64 bytes rather than several per byte.
  constexpr size_t kRun = kRangeHeader + 1;
  const size_t n = after.size();
  const size_t words = (n + 63) / 64;
  uint64_t differ[(65535 + 63) / 64 + 1];
  size_t at = 0;
  for (size_t k = 0; at + 64 <= n; ++k, at += 64) {
    differ[k] = DifferingBytes(before.data(), after.data(), at);
  }
  if (at < n) {
    uint64_t last = 0;
    for (size_t j = at; j < n; ++j) last |= static_cast<uint64_t>(before[j] != after[j]) << (j - at);
    differ[words - 1] = last;
  }
  // Bit p: bytes p to p + kRun - 1 are all equal, the bytes past the page counting as equal.
  auto run_starts = [&](size_t k) {
    auto equal = [&](size_t w) -> uint64_t {
      if (w >= words) return ~uint64_t{0};
      uint64_t e = ~differ[w];
      if (w == words - 1 && n % 64 != 0) e |= ~uint64_t{0} << (n % 64);
      return e;
    };
    const uint64_t e = equal(k);
    const uint64_t next = equal(k + 1);
    uint64_t runs = e;
    for (size_t s = 1; s < kRun; ++s) runs &= (e >> s) | (next << (64 - s));
    return runs;
  };
  size_t i = NextSetBit(differ, words, 0);
  if (i >= n) return false;
  const size_t header_at = out->size();
  Append(out, page, 4);
  Append(out, 0, 2);
  uint32_t ranges = 0;
  while (i < n) {
    // The first run of equal bytes after i (there is one: the page's end counts as one).
    size_t end = 0;
    for (size_t k = i / 64;; ++k) {
      uint64_t runs = run_starts(k);
      if (k == i / 64) runs &= ~uint64_t{0} << (i % 64);
      if (runs != 0) {
        end = k * 64 + static_cast<size_t>(std::countr_zero(runs));
        break;
      }
    }
    Append(out, static_cast<uint32_t>(i), 2);
    Append(out, static_cast<uint32_t>(end - i), 2);
    out->append(after.data() + i, end - i);
    ++ranges;
    i = NextSetBit(differ, words, end);
  }
  PutU16(AsBytes(out->data() + header_at + 4), static_cast<uint16_t>(ranges));
  return true;
}

Status ForEachPageChange(
    std::string_view body, uint32_t pages, size_t page_size,
    const std::function<void(uint32_t page, size_t offset, std::string_view bytes)>& apply) {
  // Checked whole first, so that a malformed body applies nothing.
  for (int pass = 0; pass < 2; ++pass) {
    size_t at = 0;
    for (uint32_t p = 0; p < pages; ++p) {
      if (at + kPageHeader > body.size())
        return Status(ErrorCode::kCorrupt, "page changes cut off");
      const uint32_t page = GetU32(AsBytes(body.data() + at));
      const size_t count = GetU16(AsBytes(body.data() + at + 4));
      at += kPageHeader;
      for (size_t r = 0; r < count; ++r) {
        if (at + kRangeHeader > body.size())
          return Status(ErrorCode::kCorrupt, "page changes cut off");
        const size_t offset = GetU16(AsBytes(body.data() + at));
        const size_t length = GetU16(AsBytes(body.data() + at + 2));
        at += kRangeHeader;
        if (offset + length > page_size || at + length > body.size()) {
          return Status(ErrorCode::kCorrupt, "a page change lies outside its page");
        }
        if (pass == 1) apply(page, offset, body.substr(at, length));
        at += length;
      }
    }
    if (at != body.size())
      return Status(ErrorCode::kCorrupt, "page changes followed by other bytes");
  }
  return Status::Ok();
}

}  // namespace jet
