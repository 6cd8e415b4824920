// Page changes; see page_changes.h.
#include "page_changes.h"

#include <cstring>
#include <vector>

namespace jet {

namespace {

constexpr size_t kPageHeader = 6;
constexpr size_t kRangeHeader = 4;

void Put(std::string* out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint64_t Get(const char* b, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[i]);
  return v;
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
    // Equal words are skipped eight bytes at a time.
    while (i + 8 <= n && std::memcmp(before.data() + i, after.data() + i, 8) == 0) i += 8;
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
  Put(out, page, 4);
  Put(out, ranges.size(), 2);
  for (const Range& r : ranges) {
    Put(out, r.begin, 2);
    Put(out, r.end - r.begin, 2);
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
      const uint32_t page = static_cast<uint32_t>(Get(body.data() + at, 4));
      const size_t count = Get(body.data() + at + 4, 2);
      at += kPageHeader;
      for (size_t r = 0; r < count; ++r) {
        if (at + kRangeHeader > body.size())
          return Status(ErrorCode::kCorrupt, "page changes cut off");
        const size_t offset = Get(body.data() + at, 2);
        const size_t length = Get(body.data() + at + 2, 2);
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
