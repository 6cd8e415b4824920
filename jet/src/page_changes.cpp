// Page changes; see page_changes.h.
#include "page_changes.h"

#include <cstring>
#include <vector>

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

// Whether `words` 8-byte words at `a` and `b` are equal, compared without a call.
inline bool SameWords(const char* a, const char* b, size_t words) {
  uint64_t differ = 0;
  for (size_t k = 0; k < words; ++k) {
    uint64_t x, y;
    std::memcpy(&x, a + 8 * k, 8);
    std::memcpy(&y, b + 8 * k, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

}  // namespace

bool AppendPageChange(uint32_t page, std::string_view before, std::string_view after,
                      std::string* out) {
  const size_t n = after.size();
  struct Range {
    size_t begin, end;
  };
  std::vector<Range> ranges;
  size_t i = 0;
  while (i < n) {
    // Equal words are skipped eight bytes at a time, and equal runs of 32 bytes at once.
    while (i + 32 <= n && SameWords(before.data() + i, after.data() + i, 4)) i += 32;
    while (i + 8 <= n && SameWords(before.data() + i, after.data() + i, 1)) i += 8;
    while (i < n && before[i] == after[i]) ++i;
    if (i >= n) break;
    size_t end = i + 1;
    // A range ends where enough equal bytes follow that a new range would cost no more.
    size_t equal = 0;
    for (size_t j = end; j < n && equal <= kRangeHeader; ++j) {
      if (before[j] == after[j]) {
        ++equal;
      } else {
        equal = 0;
        end = j + 1;
      }
    }
    if (!ranges.empty() && i - ranges.back().end <= kRangeHeader) {
      ranges.back().end = end;
    } else {
      ranges.push_back({i, end});
    }
    i = end;
  }
  if (ranges.empty()) return false;
  Append(out, page, 4);
  Append(out, static_cast<uint32_t>(ranges.size()), 2);
  for (const Range& r : ranges) {
    Append(out, static_cast<uint32_t>(r.begin), 2);
    Append(out, static_cast<uint32_t>(r.end - r.begin), 2);
    out->append(after.data() + r.begin, r.end - r.begin);
  }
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
