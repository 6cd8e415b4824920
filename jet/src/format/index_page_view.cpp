// Index pages read in place; see index_page_view.h, and index_page.h for the layout.
#include "format/index_page_view.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "util/coding.h"

namespace jet {

namespace {

// `n` bytes as 64-bit words, low byte first (the rest of the last word zero), and back.
void LoadWords(const char* bytes, size_t n, uint64_t* words) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(words, bytes, n);
  } else {
    for (size_t i = 0; i < n; ++i) {
      words[i / 8] |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * (i % 8));
    }
  }
}
void StoreWords(const uint64_t* words, size_t n, char* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes, words, n);
  } else {
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(words[i / 8] >> (8 * (i % 8)));
  }
}

// memcmp over unsigned bytes, as std::string::compare orders keys.
int CompareBytes(const char* a, const char* b, size_t n) {
  return n == 0 ? 0 : std::memcmp(a, b, n);
}

}  // namespace

bool IndexPageView::Open(const std::string& bytes) {
  bytes_ = &bytes;
  count_ = 0;
  as_encoded_ = 0;
  in_order_ = 0;
  if (bytes.size() <= kIndexEntriesStart) return false;
  const uint8_t type = static_cast<uint8_t>(bytes[0]);
  if (type != kIndexNodePage && type != kIndexLeafPage) return false;
  leaf_ = type == kIndexLeafPage;
  table_page_ = GetU32(bytes, kIndexTablePageOffset);
  prev_ = GetU32(bytes, kIndexPrevOffset);
  next_ = GetU32(bytes, kIndexNextOffset);
  tail_ = GetU32(bytes, kIndexTailOffset);
  level_ = static_cast<uint8_t>(bytes[kIndexLevelOffset]);
  prefix_ = GetU16(bytes, kIndexPrefixOffset);
  pointer_size_ = kIndexRowPointerSize + (leaf_ ? 0 : kIndexChildSize);
  // The fewest stored bytes of an entry: the first holds its whole key (one byte at least);
  // the others hold their row pointer whole after the shared prefix, and a key of one byte
  // at least.
  const size_t first_least = pointer_size_ + 1;
  const size_t other_least = prefix_ >= 1 ? pointer_size_ : pointer_size_ + 1;
  const auto* map = reinterpret_cast<const uint8_t*>(bytes.data()) + kIndexEntryMapOffset;
  const size_t map_bytes = kIndexEntriesStart - kIndexEntryMapOffset;
  const size_t size = bytes.size();
  uint16_t* ends = ends_.data();
  size_t count = 0;
  // The map is read 64 bits at a time, low byte first: bit k of word w stands for w * 64 + k.
  // The ends are gathered first and checked after, in a pass of their own: opening a leaf of
  // several hundred entries is a large part of what a single save costs.
  for (size_t word_at = 0; word_at < map_bytes; word_at += 8) {
    uint64_t bits = 0;
    if (word_at + 8 <= map_bytes) {
      for (size_t j = 0; j < 8; ++j) bits |= static_cast<uint64_t>(map[word_at + j]) << (8 * j);
    } else {
      for (size_t j = 0; word_at + j < map_bytes; ++j) {
        bits |= static_cast<uint64_t>(map[word_at + j]) << (8 * j);
      }
    }
    if (bits == 0) continue;
    const size_t base = kIndexEntriesStart + word_at * 8;
    for (; bits != 0; bits &= bits - 1) {
      ends[count++] = static_cast<uint16_t>(base + static_cast<size_t>(std::countr_zero(bits)));
    }
    if (count > kMostEntries) return false;  // more entries than a page can hold
  }
  // Ends only rise, so an entry of too few bytes is also one that ends where it starts, and
  // only the last can lie past the page.
  if (count > 0) {
    if (ends[count - 1] > size || ends[0] < kIndexEntriesStart + first_least) return false;
    bool short_entry = false;
    for (size_t i = 1; i < count; ++i) {
      short_entry |= static_cast<size_t>(ends[i] - ends[i - 1]) < other_least;
    }
    if (short_entry) return false;
  }
  count_ = count;
  if (count_ > 1 && prefix_ > ends_[0] - pointer_size_ - kIndexEntriesStart) return false;
  return true;
}

IndexPageView::Key IndexPageView::KeyAt(size_t i) const {
  const char* data = bytes_->data();
  const size_t start = i == 0 ? kIndexEntriesStart : ends_[i - 1];
  Key k;
  if (i > 0) {
    k.head = data + kIndexEntriesStart;
    k.head_size = prefix_;
  }
  k.rest = data + start;
  k.rest_size = PointerAt(i) - start;
  return k;
}

void IndexPageView::KeyOf(size_t i, std::string* out) const {
  const Key k = KeyAt(i);
  out->clear();
  if (k.head_size > 0) out->append(k.head, k.head_size);
  out->append(k.rest, k.rest_size);
}

uint32_t IndexPageView::EntryPage(size_t i) const { return GetBig(*bytes_, PointerAt(i), 3); }
uint8_t IndexPageView::EntrySlot(size_t i) const {
  return static_cast<uint8_t>((*bytes_)[PointerAt(i) + 3]);
}
uint32_t IndexPageView::Child(size_t i) const {
  return GetBig(*bytes_, PointerAt(i) + kIndexRowPointerSize, 4);
}

int IndexPageView::CompareKey(size_t i, const std::string& key) const {
  const Key k = KeyAt(i);
  const size_t head = std::min(k.head_size, key.size());
  if (int c = CompareBytes(k.head, key.data(), head); c != 0) return c;
  if (k.head_size > key.size()) return 1;
  const size_t left = key.size() - k.head_size;
  if (int c = CompareBytes(k.rest, key.data() + k.head_size, std::min(k.rest_size, left)); c != 0)
    return c;
  if (k.rest_size == left) return 0;
  return k.rest_size < left ? -1 : 1;
}

bool IndexPageView::Below(size_t i, const IndexEntry& e) const {
  if (const int c = CompareKey(i, e.key); c != 0) return c < 0;
  const uint32_t page = EntryPage(i);
  if (page != e.page) return page < e.page;
  return EntrySlot(i) < e.slot;
}

bool IndexPageView::SameRow(size_t i, const IndexEntry& e) const {
  return CompareKey(i, e.key) == 0 && EntryPage(i) == e.page && EntrySlot(i) == e.slot;
}

// Inline: it is the step of every search's halving.
inline int IndexPageView::CompareOwnBytes(size_t i, const char* rest_of_key,
                                          size_t rest_of_key_size) const {
  const size_t start = ends_[i - 1];
  const char* rest = bytes_->data() + start;
  const size_t rest_size = PointerAt(i) - start;
  const size_t n = std::min(rest_size, rest_of_key_size);
  int c = 0;
  if (n <= 8) {
    for (size_t j = 0; j < n && c == 0; ++j) {
      c = static_cast<int>(static_cast<uint8_t>(rest[j])) -
          static_cast<int>(static_cast<uint8_t>(rest_of_key[j]));
    }
  } else {
    c = std::memcmp(rest, rest_of_key, n);
  }
  if (c != 0 || rest_size == rest_of_key_size) return c;
  return rest_size < rest_of_key_size ? -1 : 1;
}

size_t IndexPageView::FirstKeyNotBelow(const std::string& key) const {
  if (count_ == 0 || CompareKey(0, key) >= 0) return 0;
  // As in LowerBound: how the key compares with the stored prefix decides every later entry,
  // unless it is the same.
  const size_t head = count_ > 1 ? std::min(prefix_, key.size()) : 0;
  int head_order = CompareBytes(bytes_->data() + kIndexEntriesStart, key.data(), head);
  if (head_order == 0 && count_ > 1 && prefix_ > key.size()) head_order = 1;
  if (head_order != 0) return head_order > 0 ? 1 : count_;
  const char* rest = key.data() + head;
  const size_t rest_size = key.size() - head;
  if (KeysInOrder()) {
    // In order, the first entry not below is where the halving ends.
    size_t first = 1;
    size_t len = count_ - 1;
    while (len > 0) {
      const size_t half = len >> 1;
      if (CompareOwnBytes(first + half, rest, rest_size) < 0) {
        first += half + 1;
        len -= half + 1;
      } else {
        len = half;
      }
    }
    return first;
  }
  for (size_t i = 1; i < count_; ++i) {
    if (CompareOwnBytes(i, rest, rest_size) >= 0) return i;
  }
  return count_;
}

int IndexPageView::OrderOfNext(size_t i) const {
  // Both keys begin with the stored prefix (the first holds it itself), so their bytes past it
  // decide.
  const char* data = bytes_->data();
  const size_t a_start = i == 0 ? kIndexEntriesStart + prefix_ : ends_[i - 1];
  const size_t a_size = PointerAt(i) - a_start;
  const size_t b_start = ends_[i];
  const size_t b_size = PointerAt(i + 1) - b_start;
  const int c = CompareBytes(data + a_start, data + b_start, std::min(a_size, b_size));
  if (c != 0 || a_size == b_size) return c;
  return a_size < b_size ? -1 : 1;
}

bool IndexPageView::KeysInOrder() const {
  if (in_order_ == 0) {
    bool in_order = true;
    for (size_t i = 0; in_order && i + 1 < count_; ++i) in_order = OrderOfNext(i) <= 0;
    in_order_ = in_order ? 2 : 1;
  }
  return in_order_ == 2;
}

void IndexPageView::KeepOrderKnownAround(size_t pos) {
  if (in_order_ != 2) {
    in_order_ = 0;
    return;
  }
  const bool after_previous = pos == 0 || OrderOfNext(pos - 1) <= 0;
  const bool before_next = pos + 1 >= count_ || OrderOfNext(pos) <= 0;
  in_order_ = after_previous && before_next ? 2 : 1;
}

size_t IndexPageView::LowerBound(const IndexEntry& e) const {
  // Every entry but the first begins with the same stored prefix, so how `e`'s key compares
  // with that prefix is worked out once; each step of the halving then compares only the
  // entry's own stored bytes. The answers are Below's, entry by entry.
  const std::string& key = e.key;
  // (Open checked the prefix against the first entry where there are others.)
  const size_t head = count_ > 1 ? std::min(prefix_, key.size()) : 0;
  int head_order = CompareBytes(bytes_->data() + kIndexEntriesStart, key.data(), head);
  if (head_order == 0 && count_ > 1 && prefix_ > key.size()) head_order = 1;
  const char* rest_of_key = key.data() + head;
  const size_t rest_of_key_size = key.size() - head;
  auto below = [&](size_t i) {
    if (i == 0) return Below(0, e);
    if (head_order != 0) return head_order < 0;
    if (const int c = CompareOwnBytes(i, rest_of_key, rest_of_key_size); c != 0) return c < 0;
    const char* row = bytes_->data() + PointerAt(i);
    const uint32_t page = static_cast<uint32_t>(static_cast<uint8_t>(row[0])) << 16 |
                          static_cast<uint32_t>(static_cast<uint8_t>(row[1])) << 8 |
                          static_cast<uint8_t>(row[2]);
    if (page != e.page) return page < e.page;
    return static_cast<uint8_t>(row[3]) < e.slot;
  };
  // The same halving as std::lower_bound, so that even entries out of order give its answer.
  size_t first = 0;
  size_t len = count_;
  while (len > 0) {
    const size_t half = len >> 1;
    const size_t middle = first + half;
    if (below(middle)) {
      first = middle + 1;
      len = len - half - 1;
    } else {
      len = half;
    }
  }
  return first;
}

template <typename EntryOf>
bool IndexPageView::WriteLeaf(size_t count, size_t prefix, const EntryOf& entry_of,
                              size_t page_size, std::string* out, size_t* used) const {
  size_t total = 0;
  for (size_t j = 0; j < count; ++j) {
    total += entry_of(j).key.size() - (j > 0 ? prefix : 0) + kIndexRowPointerSize;
  }
  if (kIndexEntriesStart + total > page_size) return false;
  *used = total;
  std::string& b = *out;
  StartLeaf(prefix, page_size, &b);
  size_t at = kIndexEntriesStart;
  for (size_t j = 0; j < count; ++j) {
    const Entry entry = entry_of(j);
    const Key& k = entry.key;
    size_t skip = j > 0 ? prefix : 0;
    if (skip < k.head_size) {
      std::memcpy(&b[at], k.head + skip, k.head_size - skip);
      at += k.head_size - skip;
      skip = 0;
    } else {
      skip -= k.head_size;
    }
    std::memcpy(&b[at], k.rest + skip, k.rest_size - skip);
    at += k.rest_size - skip;
    PutBig(b, at, entry.page, 3);
    b[at + 3] = static_cast<char>(entry.slot);
    at += kIndexRowPointerSize;
    const size_t bit = at - kIndexEntriesStart;
    b[kIndexEntryMapOffset + bit / 8] =
        static_cast<char>(b[kIndexEntryMapOffset + bit / 8] | (1 << (bit % 8)));
  }
  PutU16(b, kIndexFreeSpaceOffset, static_cast<uint16_t>(page_size - at));
  return true;
}

size_t IndexPageView::PrefixWithInserted(size_t pos, const IndexEntry& e) const {
  const size_t count = count_ + 1;
  const Key added{nullptr, 0, e.key.data(), e.key.size()};
  // The prefix every key shares with the first, as SharedPrefix finds it on decoded entries:
  // the least over the other keys of their common start with the first (within their size).
  const Key first = pos == 0 ? added : KeyAt(0);
  size_t prefix = 0;
  if (count >= 2) {
    auto common = [&first](const Key& k, size_t known, size_t limit) {
      size_t n = std::min(known, limit);
      limit = std::min(limit, k.size());
      while (n < limit && k.at(n) == first.at(n)) ++n;
      return n;
    };
    // The stored key that is not the first: the added one, or the first stored one when the
    // added key goes in front.
    const Key other = pos > 0 ? added : KeyAt(0);
    prefix = common(other, 0, first.size());
    // Every stored key after the first begins with that key's stored prefix, so each shares
    // at least `floor` bytes with the first key: the walk stops once the prefix is that low.
    // It goes from the end, where the keys of a page in order differ most from the first.
    const size_t floor = std::min(prefix_, prefix);
    for (size_t i = count_; i-- > 1 && prefix > floor;) {
      prefix = common(KeyAt(i), floor, prefix);
    }
  }
  return prefix;
}

bool IndexPageView::EncodeWithInserted(size_t pos, const IndexEntry& e, size_t page_size,
                                       std::string* out, size_t* used) const {
  if (!leaf_ || pos > count_) return false;
  const size_t count = count_ + 1;
  const Key added{nullptr, 0, e.key.data(), e.key.size()};
  const size_t prefix = PrefixWithInserted(pos, e);
  if (pos > 0 && prefix == prefix_) return SpliceInserted(pos, e, page_size, out, used);
  return WriteLeaf(
      count, prefix,
      [&](size_t j) {
        if (j == pos) return Entry{added, e.page, e.slot};
        const size_t old = j < pos ? j : j - 1;
        return Entry{KeyAt(old), EntryPage(old), EntrySlot(old)};
      },
      page_size, out, used);
}

bool IndexPageView::EncodeWithRemoved(size_t pos, size_t page_size, std::string* out,
                                      size_t* used) const {
  if (!leaf_ || pos >= count_ || count_ < 2) return false;
  const size_t count = count_ - 1;
  auto old_of = [pos](size_t j) { return j < pos ? j : j + 1; };
  // The shared prefix (see EncodeWithInserted). Every key left begins with the first stored
  // key's stored prefix, so none takes it lower than that.
  const Key first = KeyAt(old_of(0));
  size_t prefix = 0;
  if (count >= 2) {
    prefix = first.size();
    for (size_t j = count; j-- > 1 && prefix > prefix_;) {
      const Key k = KeyAt(old_of(j));
      const size_t limit = std::min(prefix, k.size());
      size_t n = std::min(prefix_, limit);
      while (n < limit && k.at(n) == first.at(n)) ++n;
      prefix = n;
    }
  }
  if (pos > 0 && prefix == prefix_) {
    // The first entry and the prefix stay: the entries around the removed one keep their bytes.
    const size_t from = ends_[pos - 1];
    const size_t to = ends_[pos];
    const size_t last = ends_[count_ - 1];
    const size_t total = last - kIndexEntriesStart - (to - from);
    *used = total;
    std::string& b = *out;
    StartLeaf(prefix_, page_size, &b);
    const char* src = bytes_->data();
    std::memcpy(&b[kIndexEntriesStart], src + kIndexEntriesStart, from - kIndexEntriesStart);
    std::memcpy(&b[from], src + to, last - to);
    MoveMapBits(src + kIndexEntryMapOffset, from - kIndexEntriesStart, to - kIndexEntriesStart,
                -static_cast<long>(to - from), 0, &b[kIndexEntryMapOffset]);
    PutU16(b, kIndexFreeSpaceOffset,
           static_cast<uint16_t>(page_size - (kIndexEntriesStart + total)));
    return true;
  }
  return WriteLeaf(
      count, prefix,
      [&](size_t j) {
        const size_t old = old_of(j);
        return Entry{KeyAt(old), EntryPage(old), EntrySlot(old)};
      },
      page_size, out, used);
}

bool IndexPageView::FollowInserted(size_t pos, const IndexEntry& e, const std::string& bytes) {
  const bool spliced = leaf_ && pos > 0 && pos <= count_ && count_ + 1 < kMostEntries &&
                       bytes.size() > kIndexEntriesStart && e.key.size() >= prefix_ &&
                       GetU16(bytes, kIndexPrefixOffset) == prefix_;
  if (!spliced) return Open(bytes);
  const size_t added = e.key.size() - prefix_ + kIndexRowPointerSize;
  for (size_t i = count_; i > pos; --i) ends_[i] = static_cast<uint16_t>(ends_[i - 1] + added);
  ends_[pos] = static_cast<uint16_t>(ends_[pos - 1] + added);
  ++count_;
  bytes_ = &bytes;
  as_encoded_ = 0;
  KeepOrderKnownAround(pos);
  return true;
}

bool IndexPageView::FollowRemoved(size_t pos, const std::string& bytes) {
  // EncodeWithRemoved moves the stored bytes as they are exactly when the entry is not the
  // first and the prefix it writes is the one the page had.
  const bool spliced = leaf_ && pos > 0 && pos < count_ && count_ >= 2 &&
                       bytes.size() > kIndexEntriesStart &&
                       GetU16(bytes, kIndexPrefixOffset) == prefix_;
  if (!spliced) return Open(bytes);
  const size_t removed = ends_[pos] - ends_[pos - 1];
  for (size_t i = pos; i + 1 < count_; ++i) {
    ends_[i] = static_cast<uint16_t>(ends_[i + 1] - removed);
  }
  --count_;
  bytes_ = &bytes;
  as_encoded_ = 0;
  if (in_order_ != 2) in_order_ = 0;  // taking an entry out puts none out of order
  return true;
}

bool IndexPageView::LaidOutAsEncoded() const {
  if (as_encoded_ == 0) {
    // StartLeaf's header (the write stamp zero) and nothing but zeros past the last entry; the
    // free space count is written anew by every edit.
    const std::string& b = *bytes_;
    const size_t last = count_ == 0 ? kIndexEntriesStart : ends_[count_ - 1];
    bool encoded = leaf_ && b[1] == 0x01 && GetU32(b, kIndexStampOffset) == 0;
    for (size_t at = last; encoded && at < b.size(); ++at) encoded = b[at] == 0;
    as_encoded_ = encoded ? 2 : 1;
  }
  return as_encoded_ == 2;
}

bool IndexPageView::CanInsertInPlace(size_t pos, const IndexEntry& e, size_t page_size,
                                     size_t* used) const {
  if (!leaf_ || pos == 0 || pos > count_ || count_ + 1 >= kMostEntries) return false;
  if (bytes_ == nullptr || bytes_->size() != page_size || e.key.size() < prefix_) return false;
  const size_t total =
      ends_[count_ - 1] - kIndexEntriesStart + e.key.size() - prefix_ + kIndexRowPointerSize;
  if (kIndexEntriesStart + total > page_size) return false;
  if (PrefixWithInserted(pos, e) != prefix_ || !LaidOutAsEncoded()) return false;
  *used = total;
  return true;
}

void IndexPageView::InsertInPlace(size_t pos, const IndexEntry& e, std::string* bytes) {
  // SpliceInserted's page, made from the page itself: the entries from `pos` on move up by the
  // added entry's length, and so do their bits in the entry map.
  std::string& b = *bytes;
  const size_t at = ends_[pos - 1];
  const size_t last = ends_[count_ - 1];
  const size_t stored = e.key.size() - prefix_;
  const size_t added = stored + kIndexRowPointerSize;
  std::memmove(&b[at + added], &b[at], last - at);
  std::memcpy(&b[at], e.key.data() + prefix_, stored);
  PutBig(b, at + stored, e.page, 3);
  b[at + stored + 3] = static_cast<char>(e.slot);
  const size_t split = at - kIndexEntriesStart;
  ShiftMapBitsUp(&b[kIndexEntryMapOffset], split, added, last + added - kIndexEntriesStart);
  PutU16(b, kIndexFreeSpaceOffset, static_cast<uint16_t>(b.size() - (last + added)));
  for (size_t i = count_; i > pos; --i) ends_[i] = static_cast<uint16_t>(ends_[i - 1] + added);
  ends_[pos] = static_cast<uint16_t>(at + added);
  ++count_;
  bytes_ = bytes;
  KeepOrderKnownAround(pos);
}

void IndexPageView::ShiftMapBitsUp(char* map, size_t split, size_t by, size_t top) {
  // Only the words from the one holding bit `split` to the one holding bit `top` change: they
  // are read as 64-bit words (low byte first), the bits above `split` move up by `by`, and bit
  // split + by is set.
  constexpr size_t kMapBytes = kIndexEntriesStart - kIndexEntryMapOffset;
  constexpr size_t kWords = (kMapBytes + 7) / 8;
  const size_t from = split / 64;
  const size_t n = std::min(kMapBytes, (top / 64 + 1) * 8) - from * 8;
  const size_t words = (n + 7) / 8;
  uint64_t w[kWords] = {};
  LoadWords(map + from * 8, n, w);
  const size_t low_bit = split % 64;
  const uint64_t kept = low_bit == 63 ? ~uint64_t{0} : (uint64_t{1} << (low_bit + 1)) - 1;
  const uint64_t low = w[0] & kept;
  w[0] &= ~kept;
  const size_t q = by / 64;
  const size_t r = by % 64;
  for (size_t i = words; i-- > 0;) {
    uint64_t v = 0;
    if (i >= q) v = w[i - q] << r;
    if (r != 0 && i >= q + 1) v |= w[i - q - 1] >> (64 - r);
    w[i] = v;
  }
  w[0] |= low;
  const size_t set = low_bit + by;
  w[set / 64] |= uint64_t{1} << (set % 64);
  StoreWords(w, n, map + from * 8);
}

void IndexPageView::StartLeaf(size_t prefix, size_t page_size, std::string* out) const {
  std::string& b = *out;
  b.assign(page_size, '\0');
  b[0] = static_cast<char>(kIndexLeafPage);
  b[1] = 0x01;
  PutU32(b, kIndexTablePageOffset, table_page_);
  PutU32(b, kIndexPrevOffset, prev_);
  PutU32(b, kIndexNextOffset, next_);
  PutU32(b, kIndexTailOffset, tail_);
  PutU16(b, kIndexPrefixOffset, static_cast<uint16_t>(prefix));
  b[kIndexLevelOffset] = static_cast<char>(level_);
}

bool IndexPageView::SpliceInserted(size_t pos, const IndexEntry& e, size_t page_size,
                                   std::string* out, size_t* used) const {
  // Every stored entry keeps its bytes: those before `pos` stay, the added one follows them
  // without the prefix, the rest move up by its length.
  const size_t at = ends_[pos - 1];
  const size_t last = ends_[count_ - 1];
  const size_t added = e.key.size() - prefix_ + kIndexRowPointerSize;
  const size_t total = last - kIndexEntriesStart + added;
  if (kIndexEntriesStart + total > page_size) return false;
  *used = total;
  std::string& b = *out;
  StartLeaf(prefix_, page_size, &b);
  const char* src = bytes_->data();
  std::memcpy(&b[kIndexEntriesStart], src + kIndexEntriesStart, at - kIndexEntriesStart);
  std::memcpy(&b[at], e.key.data() + prefix_, e.key.size() - prefix_);
  PutBig(b, at + e.key.size() - prefix_, e.page, 3);
  b[at + e.key.size() - prefix_ + 3] = static_cast<char>(e.slot);
  std::memcpy(&b[at + added], src + at, last - at);
  const size_t split = at - kIndexEntriesStart;
  MoveMapBits(src + kIndexEntryMapOffset, split, split, static_cast<long>(added), split + added,
              &b[kIndexEntryMapOffset]);
  PutU16(b, kIndexFreeSpaceOffset, static_cast<uint16_t>(page_size - (last + added)));
  return true;
}

void IndexPageView::MoveMapBits(const char* map, size_t keep, size_t above, long shift, size_t set,
                                char* out) {
  // The map as 64-bit words, low byte first.
  constexpr size_t kMapBytes = kIndexEntriesStart - kIndexEntryMapOffset;
  constexpr size_t kWords = (kMapBytes + 7) / 8;
  uint64_t words[kWords] = {};
  LoadWords(map, kMapBytes, words);
  auto bits_through = [](size_t bit) {  // bits 0..bit of a word
    return bit % 64 == 63 ? ~uint64_t{0} : (uint64_t{1} << (bit % 64 + 1)) - 1;
  };
  // The bits above `above`, and those up to `keep`; only the words that hold any are visited.
  const size_t keep_word = keep / 64;
  const size_t above_word = above / 64;
  uint64_t high[kWords] = {};
  uint64_t result[kWords] = {};
  for (size_t i = 0; i < keep_word && i < kWords; ++i) result[i] = words[i];
  if (keep_word < kWords) result[keep_word] = words[keep_word] & bits_through(keep);
  if (above_word < kWords) high[above_word] = words[above_word] & ~bits_through(above);
  for (size_t i = above_word + 1; i < kWords; ++i) high[i] = words[i];
  const size_t by = static_cast<size_t>(shift < 0 ? -shift : shift);
  const size_t q = by / 64;
  const size_t r = by % 64;
  // The first word the moved bits reach.
  const size_t first = shift >= 0 ? above_word + q : (above_word > q + 1 ? above_word - q - 1 : 0);
  for (size_t i = first; i < kWords; ++i) {
    uint64_t v = 0;
    if (shift >= 0) {
      if (i >= q) v = high[i - q] << r;
      if (r != 0 && i >= q + 1) v |= high[i - q - 1] >> (64 - r);
    } else {
      if (i + q < kWords) v = high[i + q] >> r;
      if (r != 0 && i + q + 1 < kWords) v |= high[i + q + 1] << (64 - r);
    }
    result[i] |= v;
  }
  if (set != 0) result[set / 64] |= uint64_t{1} << (set % 64);
  StoreWords(result, kMapBytes, out);
}

}  // namespace jet
