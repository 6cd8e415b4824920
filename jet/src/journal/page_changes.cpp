// Page changes; see page_changes.h.
#include "journal/page_changes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/coding.h"
#include "util/invariant.h"

namespace jet {

namespace {

constexpr size_t kPageHeader = 6;
constexpr size_t kRangeHeader = 4;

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

// Whether `change`, one page's change as AppendPageChange writes it, turns `before` into
// `after`: what the journal logs must give back the page the save wrote.
[[maybe_unused]] bool ChangeGives(std::string_view change, std::string_view before,
                                  std::string_view after) {
  std::string page(before);
  const Status applied = ForEachPageChange(
      change, 1, page.size(), [&page](uint32_t, size_t offset, std::string_view bytes) {
        std::memcpy(page.data() + offset, bytes.data(), bytes.size());
      });
  return applied.ok() && page == after;
}

}  // namespace

bool AppendPageChange(uint32_t page, std::string_view before, std::string_view after,
                      std::string* out) {
  // A range ends where more equal bytes follow than a range's header takes: a new range would
  // then cost no more. The differing bytes are found 64 at a time as bits, and where each range
  // ends as the first run of that many equal bytes after its start, so that a stretch of
  // shifted entries costs a few operations per 64 bytes rather than several per byte.
  JET_INVARIANT(before.size() == after.size() && after.size() <= 65535);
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
    for (size_t j = at; j < n; ++j)
      last |= static_cast<uint64_t>(before[j] != after[j]) << (j - at);
    differ[words - 1] = last;
  }
  // Bit p: bytes p to p + kRun - 1 are all equal, the bytes past the page counting as equal.
  // Worked out only for the words a range reaches, the last one kept.
  size_t runs_word = SIZE_MAX;
  uint64_t runs = 0;
  auto run_starts = [&](size_t k) {
    if (k == runs_word) return runs;
    auto equal = [&](size_t w) -> uint64_t {
      if (w >= words) return ~uint64_t{0};
      uint64_t e = ~differ[w];
      if (w == words - 1 && n % 64 != 0) e |= ~uint64_t{0} << (n % 64);
      return e;
    };
    const uint64_t e = equal(k);
    const uint64_t next = equal(k + 1);
    runs = e;
    for (size_t s = 1; s < kRun; ++s) runs &= (e >> s) | (next << (64 - s));
    runs_word = k;
    return runs;
  };
  // The ranges, found first so that the output grows once. A range takes one byte and is
  // followed by kRun equal ones at least, so a page of 4 KB has fewer than kFewRanges.
  constexpr size_t kFewRanges = 4096 / (kRun + 1) + 1;
  uint16_t few[2 * kFewRanges];
  std::vector<uint16_t> many;
  uint16_t* ranges = few;
  if (n > 4096) {
    many.resize(2 * (n / (kRun + 1) + 1));
    ranges = many.data();
  }
  size_t count = 0, bytes = 0;
  for (size_t i = NextSetBit(differ, words, 0); i < n;) {
    // The first run of equal bytes after i (there is one: the page's end counts as one).
    size_t end = 0;
    for (size_t k = i / 64;; ++k) {
      uint64_t r = run_starts(k);
      if (k == i / 64) r &= ~uint64_t{0} << (i % 64);
      if (r != 0) {
        end = k * 64 + static_cast<size_t>(std::countr_zero(r));
        break;
      }
    }
    ranges[2 * count] = static_cast<uint16_t>(i);
    ranges[2 * count + 1] = static_cast<uint16_t>(end - i);
    ++count;
    bytes += end - i;
    i = NextSetBit(differ, words, end);
  }
  if (count == 0) {
    JET_INVARIANT(before == after);
    return false;
  }
  [[maybe_unused]] const size_t start = out->size();
  size_t at_out = out->size();
  out->resize(at_out + kPageHeader + kRangeHeader * count + bytes);
  uint8_t* o = AsBytes(out->data());
  PutU32(o + at_out, page);
  PutU16(o + at_out + 4, static_cast<uint16_t>(count));
  at_out += kPageHeader;
  for (size_t r = 0; r < count; ++r) {
    const size_t from = ranges[2 * r];
    const size_t length = ranges[2 * r + 1];
    PutU16(o + at_out, static_cast<uint16_t>(from));
    PutU16(o + at_out + 2, static_cast<uint16_t>(length));
    std::memcpy(o + at_out + kRangeHeader, after.data() + from, length);
    at_out += kRangeHeader + length;
  }
  JET_INVARIANT(ChangeGives(std::string_view(*out).substr(start), before, after));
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

uint64_t Checksum64(const char* data, size_t n, uint64_t h) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ static_cast<uint8_t>(data[i])) * 1099511628211ull;
  return h;
}

uint64_t PageChecksum(std::string_view page) {
  uint64_t lane[4] = {kChecksumSeed, kChecksumSeed ^ 1, kChecksumSeed ^ 2, kChecksumSeed ^ 3};
  const char* data = page.data();
  const size_t n = page.size();
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, data + i + 8 * k, 8);
      lane[k] = (lane[k] ^ word) * 1099511628211ull;
      lane[k] ^= lane[k] >> 29;
    }
  }
  return Checksum64(data + i, n - i,
                    Checksum64(reinterpret_cast<const char*>(lane), sizeof lane, n));
}

}  // namespace jet
