// Index page encoding and decoding; see index_page.h for the layout.
#include "index_page.h"

#include <algorithm>
#include <cstring>

namespace jet {

namespace {

constexpr size_t kFreeSpaceOffset = 0x02;
constexpr size_t kTablePageOffset = 0x04;
constexpr size_t kPrevOffset = 0x0C;
constexpr size_t kNextOffset = 0x10;
constexpr size_t kTailOffset = 0x14;
constexpr size_t kPrefixOffset = 0x18;
constexpr size_t kLevelOffset = 0x1A;
constexpr size_t kEntryMapOffset = 0x1B;
constexpr size_t kRowPointerSize = 4;  // 3 bytes page, 1 byte slot
constexpr size_t kChildSize = 4;

uint32_t Get32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Get16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
void Put32(std::string* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<char>(v & 0xFF);
  (*b)[at + 1] = static_cast<char>(v >> 8);
}
uint32_t GetBig(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}
void AppendBig(std::string* b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string EntryBytes(const IndexEntry& e, bool leaf) {
  std::string out = e.key;
  AppendBig(&out, e.page, 3);
  out.push_back(static_cast<char>(e.slot));
  if (!leaf) AppendBig(&out, e.child, 4);
  return out;
}

// The prefix all entries share, limited to their keys (the row pointers differ).
size_t SharedPrefix(const std::vector<IndexEntry>& entries) {
  if (entries.size() < 2) return 0;
  size_t n = entries.front().key.size();
  for (const auto& e : entries) {
    n = std::min(n, e.key.size());
    size_t i = 0;
    while (i < n && e.key[i] == entries.front().key[i]) ++i;
    n = i;
  }
  return n;
}

Status Corrupt(uint32_t number, const std::string& what) {
  return Status(ErrorCode::kCorrupt, "index page " + std::to_string(number) + ": " + what);
}

}  // namespace

bool IndexEntry::operator<(const IndexEntry& other) const {
  if (key != other.key) return key < other.key;  // std::string compares as unsigned bytes
  if (page != other.page) return page < other.page;
  return slot < other.slot;
}

size_t EncodedEntriesSize(const std::vector<IndexEntry>& entries, bool leaf) {
  const size_t pointer = kRowPointerSize + (leaf ? 0 : kChildSize);
  size_t total = 0;
  for (const auto& e : entries) total += e.key.size() + pointer;
  const size_t prefix = SharedPrefix(entries);
  if (!entries.empty()) total -= prefix * (entries.size() - 1);
  return total;
}

Status IndexPage::DecodeFrom(const std::string& bytes, uint32_t number, IndexPage* out) {
  if (bytes.size() <= kIndexEntriesStart) return Corrupt(number, "page too short");
  const uint8_t type = static_cast<uint8_t>(bytes[0]);
  if (type != kIndexNodePage && type != kIndexLeafPage) {
    return Corrupt(number, "not an index page (type " + std::to_string(type) + ")");
  }
  IndexPage page;
  page.leaf = type == kIndexLeafPage;
  page.table_page = Get32(bytes, kTablePageOffset);
  page.prev = Get32(bytes, kPrevOffset);
  page.next = Get32(bytes, kNextOffset);
  page.tail = Get32(bytes, kTailOffset);
  page.level = static_cast<uint8_t>(bytes[kLevelOffset]);
  const size_t prefix = Get16(bytes, kPrefixOffset);
  const size_t pointer = kRowPointerSize + (page.leaf ? 0 : kChildSize);
  size_t start = kIndexEntriesStart;
  const size_t map_bits = (kIndexEntriesStart - kEntryMapOffset) * 8;
  for (size_t bit = 0; bit < map_bits; ++bit) {
    const auto map_byte = static_cast<uint8_t>(bytes[kEntryMapOffset + bit / 8]);
    if (map_byte == 0) {  // no entry ends in these 8 bytes
      bit |= 7;
      continue;
    }
    if (!(map_byte >> (bit % 8) & 1)) continue;
    const size_t end = kIndexEntriesStart + bit;
    if (end > bytes.size() || end <= start) return Corrupt(number, "entry map out of order");
    std::string raw = bytes.substr(start, end - start);
    if (!page.entries.empty()) {
      if (prefix > page.entries.front().key.size()) {
        return Corrupt(number, "shared prefix longer than the first key");
      }
      raw = page.entries.front().key.substr(0, prefix) + raw;
    }
    if (raw.size() < pointer + 1) return Corrupt(number, "entry too short");
    IndexEntry e;
    const size_t key_len = raw.size() - pointer;
    e.key = raw.substr(0, key_len);
    e.page = GetBig(raw, key_len, 3);
    e.slot = static_cast<uint8_t>(raw[key_len + 3]);
    if (!page.leaf) e.child = GetBig(raw, key_len + 4, 4);
    page.entries.push_back(std::move(e));
    start = end;
  }
  *out = std::move(page);
  return Status::Ok();
}

bool IndexPage::Fits(size_t page_size) const {
  return kIndexEntriesStart + EncodedEntriesSize(entries, leaf) <= page_size;
}

std::string IndexPage::EncodeTo(size_t page_size) const {
  std::string b(page_size, '\0');
  b[0] = static_cast<char>(leaf ? kIndexLeafPage : kIndexNodePage);
  b[1] = 0x01;
  Put32(&b, kTablePageOffset, table_page);
  Put32(&b, kPrevOffset, prev);
  Put32(&b, kNextOffset, next);
  Put32(&b, kTailOffset, tail);
  const size_t prefix = SharedPrefix(entries);
  Put16(&b, kPrefixOffset, static_cast<uint16_t>(prefix));
  b[kLevelOffset] = static_cast<char>(level);
  size_t at = kIndexEntriesStart;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string raw = EntryBytes(entries[i], leaf);
    if (i > 0) raw.erase(0, prefix);
    std::memcpy(&b[at], raw.data(), raw.size());
    at += raw.size();
    const size_t bit = at - kIndexEntriesStart;
    b[kEntryMapOffset + bit / 8] = static_cast<char>(b[kEntryMapOffset + bit / 8] | (1 << (bit % 8)));
  }
  Put16(&b, kFreeSpaceOffset, static_cast<uint16_t>(page_size - at));
  return b;
}

}  // namespace jet
