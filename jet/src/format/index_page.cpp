// Index page encoding and decoding; see index_page.h for the layout.
#include "format/index_page.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "util/coding.h"
#include "util/invariant.h"

namespace jet {

namespace {

// Converts index pages between raw page bytes and a vector of full-key entries, and measures how
// many bytes entries take. Decoding finds the entry boundaries from the entry map and puts the
// shared prefix back in front of each later key. Encoding works the prefix out again from the
// keys, drops it after the first entry and sets one map bit per entry end. The size functions
// count bytes the same way the encoder writes them, so the fit check it requires matches what it
// writes.
constexpr size_t kFreeSpaceOffset = kIndexFreeSpaceOffset;
constexpr size_t kTablePageOffset = kIndexTablePageOffset;
constexpr size_t kPrevOffset = kIndexPrevOffset;
constexpr size_t kNextOffset = kIndexNextOffset;
constexpr size_t kTailOffset = kIndexTailOffset;
constexpr size_t kPrefixOffset = kIndexPrefixOffset;
constexpr size_t kLevelOffset = kIndexLevelOffset;
constexpr size_t kEntryMapOffset = kIndexEntryMapOffset;
constexpr size_t kRowPointerSize = kIndexRowPointerSize;
constexpr size_t kChildSize = kIndexChildSize;

// The prefix entries [from, to) share, limited to their keys (the row pointers differ).
size_t SharedPrefix(const std::vector<IndexEntry>& entries, size_t from, size_t to) {
  // A lone entry has nothing to share with, so it gets prefix 0 and not its whole key.
  if (to - from < 2) return 0;
  const std::string& first = entries[from].key;
  size_t n = first.size();
  for (size_t k = from + 1; k < to && n > 0; ++k) {
    const std::string& key = entries[k].key;
    // Capping at the shorter key keeps the prefix within every key: "abcd", "abef" and "a" give 2,
    // then 1.
    n = std::min(n, key.size());
    size_t i = 0;
    while (i < n && key[i] == first[i]) ++i;
    n = i;
  }
  return n;
}

// The number of bits set in each byte value.
constexpr std::array<uint8_t, 256> kBitsSet = [] {
  std::array<uint8_t, 256> table{};
  // Half of v is already filled in when v is reached: table[6] is 0 + table[3], which is 2.
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>((v & 1) + table[v / 2]);
  return table;
}();

Status Corrupt(uint32_t number, const std::string& what) {
  return Status(ErrorCode::kCorrupt, "index page " + std::to_string(number) + ": " + what);
}

}  // namespace

bool IndexEntry::operator<(const IndexEntry& other) const {
  const int order = key.compare(other.key);  // std::string compares as unsigned bytes
  if (order != 0) return order < 0;
  // Rows with equal keys are still told apart by position; the child page takes no part in the
  // order.
  if (page != other.page) return page < other.page;
  return slot < other.slot;
}

size_t EncodedEntriesSize(const std::vector<IndexEntry>& entries, bool leaf) {
  return EncodedEntriesSize(entries, 0, entries.size(), leaf);
}

size_t EncodedEntriesSize(const std::vector<IndexEntry>& entries, size_t from, size_t to,
                          bool leaf) {
  const size_t pointer = kRowPointerSize + (leaf ? 0 : kChildSize);
  size_t total = 0;
  for (size_t k = from; k < to; ++k) total += entries[k].key.size() + pointer;
  const size_t prefix = SharedPrefix(entries, from, to);
  // Only the first entry stores the prefix. Three leaf keys of 10 bytes sharing 6 take 3 * 14 - 6
  // * 2 = 30 bytes.
  if (to > from) total -= prefix * (to - from - 1);
  return total;
}

Status IndexPage::DecodeFrom(const std::string& bytes, uint32_t number, IndexPage* out) {
  // Past this check the header and the whole entry map can be read without further bounds checks.
  if (bytes.size() <= kIndexEntriesStart) return Corrupt(number, "page too short");
  const uint8_t type = static_cast<uint8_t>(bytes[0]);
  if (type != kIndexNodePage && type != kIndexLeafPage) {
    return Corrupt(number, "not an index page (type " + std::to_string(type) + ")");
  }
  // Filled locally and moved to `out` only at the end, so a failed decode leaves `out` unchanged.
  IndexPage page;
  page.leaf = type == kIndexLeafPage;
  page.table_page = GetU32(bytes, kTablePageOffset);
  page.prev = GetU32(bytes, kPrevOffset);
  page.next = GetU32(bytes, kNextOffset);
  page.tail = GetU32(bytes, kTailOffset);
  page.level = static_cast<uint8_t>(bytes[kLevelOffset]);
  const size_t prefix = GetU16(bytes, kPrefixOffset);
  const size_t pointer = kRowPointerSize + (page.leaf ? 0 : kChildSize);
  const size_t map_bytes = kIndexEntriesStart - kEntryMapOffset;
  const auto* map = reinterpret_cast<const uint8_t*>(bytes.data()) + kEntryMapOffset;
  size_t ends = 0;
  // Counting the ends first lets the entries be reserved in one allocation.
  for (size_t i = 0; i < map_bytes; ++i) ends += kBitsSet[map[i]];
  page.entries.reserve(ends);
  size_t start = kIndexEntriesStart;
  for (size_t byte = 0; byte < map_bytes; ++byte) {
    // Each set bit, lowest first, marks where an entry ends.
    for (unsigned bits = map[byte]; bits != 0; bits &= bits - 1) {
      const size_t end = kIndexEntriesStart + byte * 8 + static_cast<size_t>(__builtin_ctz(bits));
      // Ends are visited in rising order, so `end <= start` can only come from bit 0, an entry of
      // no bytes.
      if (end > bytes.size() || end <= start) return Corrupt(number, "entry map out of order");
      const size_t stored = end - start;
      const bool first = page.entries.empty();
      if (!first && prefix > page.entries.front().key.size()) {
        return Corrupt(number, "shared prefix longer than the first key");
      }
      // Every entry but the first lacks the shared prefix of the first key.
      const size_t shared = first ? 0 : prefix;
      // With its prefix back, an entry must hold its pointer and at least one key byte.
      if (shared + stored < pointer + 1) return Corrupt(number, "entry too short");
      IndexEntry e;
      if (stored >= pointer) {
        const size_t key_end = end - pointer;
        e.key.reserve(shared + stored - pointer);
        if (shared > 0) e.key.assign(page.entries.front().key.data(), shared);
        e.key.append(bytes, start, key_end - start);
        e.page = GetBig(bytes, key_end, 3);
        e.slot = static_cast<uint8_t>(bytes[key_end + 3]);
        if (!page.leaf) e.child = GetBig(bytes, key_end + 4, 4);
      } else {
        // The row pointer reaches back into the shared prefix (only in a damaged page).
        const std::string raw =
            page.entries.front().key.substr(0, shared) + bytes.substr(start, stored);
        // On a leaf with prefix 5 and 2 stored bytes, raw has 7 bytes: a 3-byte key, then the
        // 4-byte row pointer.
        const size_t key_len = raw.size() - pointer;
        e.key = raw.substr(0, key_len);
        e.page = GetBig(raw, key_len, 3);
        e.slot = static_cast<uint8_t>(raw[key_len + 3]);
        if (!page.leaf) e.child = GetBig(raw, key_len + 4, 4);
      }
      page.entries.push_back(std::move(e));
      start = end;
    }
  }
  *out = std::move(page);
  return Status::Ok();
}

bool IndexPage::Fits(size_t page_size) const {
  return kIndexEntriesStart + EncodedEntriesSize(entries, leaf) <= page_size;
}

std::string IndexPage::EncodeTo(size_t page_size) const {
  // The writes below have no bounds checks of their own and rely on this.
  JET_INVARIANT(Fits(page_size));
  // The zero fill matters: map bits are only ORed in, and the write stamp is never written.
  std::string b(page_size, '\0');
  b[0] = static_cast<char>(leaf ? kIndexLeafPage : kIndexNodePage);
  b[1] = 0x01;
  PutU32(b, kTablePageOffset, table_page);
  PutU32(b, kPrevOffset, prev);
  PutU32(b, kNextOffset, next);
  PutU32(b, kTailOffset, tail);
  const size_t prefix = SharedPrefix(entries, 0, entries.size());
  PutU16(b, kPrefixOffset, static_cast<uint16_t>(prefix));
  b[kLevelOffset] = static_cast<char>(level);
  size_t at = kIndexEntriesStart;
  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    const size_t skip = i > 0 ? prefix : 0;
    // `skip` cannot exceed the key's size, because the prefix is no longer than any key.
    std::memcpy(&b[at], e.key.data() + skip, e.key.size() - skip);
    at += e.key.size() - skip;
    PutBig(b, at, e.page, 3);
    b[at + 3] = static_cast<char>(e.slot);
    at += kRowPointerSize;
    if (!leaf) {
      PutBig(b, at, e.child, 4);
      at += kChildSize;
    }
    // The bit marks the byte after the entry, child page included. A first leaf entry of 14 bytes
    // sets bit 14: map byte 1, bit 6.
    const size_t bit = at - kIndexEntriesStart;
    b[kEntryMapOffset + bit / 8] =
        static_cast<char>(b[kEntryMapOffset + bit / 8] | (1 << (bit % 8)));
  }
  PutU16(b, kFreeSpaceOffset, static_cast<uint16_t>(page_size - at));
  return b;
}

}  // namespace jet
