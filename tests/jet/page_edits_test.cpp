// Edits made on page bytes (an index leaf taking or losing an entry, a data page taking,
// changing or deleting a row, a usage map walked from its end) must give exactly what decoding
// the page, changing it and encoding it again gives. Checked on every such page of the real
// files, as they are and as the engine rewrites them, and on damaged pages, which the byte
// edits must leave to the decoding way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "format/index_page.h"
#include "format/index_page_view.h"
#include "format/row_page.h"
#include "write/usage_map_edit.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
constexpr size_t kPageSize = 4096;

// The pages of every fixture of the given page types.
std::vector<std::string> FixturePages(std::initializer_list<uint8_t> types) {
  std::vector<std::string> pages;
  const fs::path dir = fs::path(OSTREVAN_SHARED_DIR) / "fixtures" / "jet4";
  if (!fs::exists(dir)) return pages;
  for (const auto& file : fs::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + kPageSize <= bytes.size(); at += kPageSize) {
      const auto type = static_cast<uint8_t>(bytes[at]);
      if (std::find(types.begin(), types.end(), type) != types.end()) {
        pages.push_back(bytes.substr(at, kPageSize));
      }
    }
  }
  return pages;
}

// Entries to add to a leaf: before all, beside existing ones (same key, other row), after all,
// and keys that cut the shared prefix short.
std::vector<IndexEntry> Probes(const IndexPage& page) {
  std::vector<IndexEntry> probes;
  auto with_row = [](IndexEntry e, uint32_t row_page, uint8_t slot) {
    e.page = row_page;
    e.slot = slot;
    e.child = 0;
    return e;
  };
  probes.push_back(with_row(IndexEntry{std::string(1, '\0'), 0, 0, 0}, 1, 0));
  probes.push_back(with_row(IndexEntry{std::string(3, '\xFF'), 0, 0, 0}, 0xFFFFFF, 255));
  const auto& entries = page.entries;
  for (size_t i : {size_t{0}, entries.size() / 2, entries.size() - 1}) {
    if (i >= entries.size()) continue;
    const IndexEntry& e = entries[i];
    probes.push_back(with_row(e, e.page, static_cast<uint8_t>(e.slot + 1)));
    probes.push_back(with_row(e, e.page + 1, 0));
    IndexEntry longer = e;
    longer.key += "z";
    probes.push_back(with_row(longer, 7, 3));
    if (!e.key.empty()) {
      IndexEntry cut = e;
      cut.key.back() = static_cast<char>(cut.key.back() ^ 0x40);
      probes.push_back(with_row(cut, 9, 1));
      probes.push_back(with_row(IndexEntry{e.key.substr(0, 1), 0, 0, 0}, 5, 5));
    }
  }
  return probes;
}

std::string Encoded(const IndexPage& page) { return page.EncodeTo(kPageSize); }

// A leaf as the files hold it, and as the engine writes it back (with its true shared prefix).
std::vector<std::string> Leaves() {
  std::vector<std::string> leaves;
  for (const std::string& page : FixturePages({kIndexLeafPage})) {
    IndexPage decoded;
    if (!IndexPage::DecodeFrom(page, 0, &decoded).ok()) continue;
    leaves.push_back(page);
    leaves.push_back(Encoded(decoded));
  }
  return leaves;
}

// Whether the view reads every entry (key, page, slot) of `expected`.
::testing::AssertionResult ReadsAs(const IndexPageView& view, const IndexPage& expected) {
  if (view.size() != expected.entries.size()) {
    return ::testing::AssertionFailure()
           << view.size() << " entries, not " << expected.entries.size();
  }
  for (size_t i = 0; i < expected.entries.size(); ++i) {
    std::string key;
    view.KeyOf(i, &key);
    const IndexEntry& e = expected.entries[i];
    if (key != e.key || view.EntryPage(i) != e.page || view.EntrySlot(i) != e.slot) {
      return ::testing::AssertionFailure() << "entry " << i << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

// The first decoded entry whose key is not below `key`, walking from the first: what
// IndexPageView::FirstKeyNotBelow gives, also for entries out of order.
size_t FirstKeyNotBelowByWalk(const IndexPage& page, const std::string& key) {
  size_t i = 0;
  while (i < page.entries.size() && page.entries[i].key < key) ++i;
  return i;
}

// Whether a view carried over an edit at `pos` finds, for the keys around it, what the walk
// finds on the page it should now read (the view keeps what it knew of the keys' order).
::testing::AssertionResult FindsAsWalkAround(const IndexPageView& view, const IndexPage& page,
                                             size_t pos) {
  for (size_t i = pos > 0 ? pos - 1 : 0; i < std::min(pos + 2, page.entries.size()); ++i) {
    std::string key = page.entries[i].key;
    for (int variant = 0; variant < 2; ++variant, key += '\x01') {
      if (view.FirstKeyNotBelow(key) != FirstKeyNotBelowByWalk(page, key)) {
        return ::testing::AssertionFailure() << "key of entry " << i << " variant " << variant;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(IndexPageView, LeafEditsMatchDecodingAndEncoding) {
  const std::vector<std::string> leaves = Leaves();
  if (leaves.empty()) GTEST_SKIP() << "fixtures not found";
  int inserted = 0, removed = 0, in_place_edits = 0;
  for (const std::string& bytes : leaves) {
    IndexPage decoded;
    ASSERT_TRUE(IndexPage::DecodeFrom(bytes, 0, &decoded).ok());
    IndexPageView view;
    ASSERT_TRUE(view.Open(bytes));
    ASSERT_EQ(view.size(), decoded.entries.size());
    for (size_t i = 0; i < decoded.entries.size(); ++i) {
      std::string key;
      view.KeyOf(i, &key);
      ASSERT_EQ(key, decoded.entries[i].key);
      ASSERT_EQ(view.EntryPage(i), decoded.entries[i].page);
      ASSERT_EQ(view.EntrySlot(i), decoded.entries[i].slot);
    }
    for (const IndexEntry& probe : Probes(decoded)) {
      ASSERT_EQ(view.FirstKeyNotBelow(probe.key), FirstKeyNotBelowByWalk(decoded, probe.key));
      const size_t pos = view.LowerBound(probe);
      ASSERT_EQ(pos, static_cast<size_t>(
                         std::lower_bound(decoded.entries.begin(), decoded.entries.end(), probe) -
                         decoded.entries.begin()));
      if (pos < view.size() && view.SameRow(pos, probe)) continue;
      IndexPage expected = decoded;
      expected.entries.insert(expected.entries.begin() + static_cast<long>(pos), probe);
      std::string out;
      size_t used = 0;
      const bool fits = view.EncodeWithInserted(pos, probe, kPageSize, &out, &used);
      ASSERT_EQ(fits, expected.Fits(kPageSize));
      if (!fits) continue;
      EXPECT_EQ(used, EncodedEntriesSize(expected.entries, true));
      ASSERT_EQ(out, Encoded(expected)) << "insert at " << pos << " of " << view.size();
      // The view carried over to the written page reads it as opening it afresh does.
      IndexPageView followed = view;
      ASSERT_TRUE(followed.FollowInserted(pos, probe, out));
      ASSERT_TRUE(ReadsAs(followed, expected)) << "after insert at " << pos;
      ASSERT_TRUE(FindsAsWalkAround(followed, expected, pos)) << "after insert at " << pos;
      // Where the view takes the entry into the page's own bytes, they come out the same; where
      // it refuses, they are left as they were.
      std::string own = bytes;
      IndexPageView in_place;
      ASSERT_TRUE(in_place.Open(own));
      (void)in_place.FirstKeyNotBelow(probe.key);  // the view knows the order before the edit
      size_t in_place_used = 0;
      if (in_place.CanInsertInPlace(pos, probe, kPageSize, &in_place_used)) {
        EXPECT_EQ(in_place_used, used);
        in_place.InsertInPlace(pos, probe, &own);
        ASSERT_EQ(own, out) << "insert in place at " << pos << " of " << view.size();
        ASSERT_TRUE(ReadsAs(in_place, expected)) << "after insert in place at " << pos;
        ASSERT_TRUE(FindsAsWalkAround(in_place, expected, pos)) << "after insert in place";
        ++in_place_edits;
      } else {
        ASSERT_EQ(own, bytes);
        // An engine-written page whose first entry and prefix stay is always taken.
        if (bytes == Encoded(decoded) && pos > 0) {
          EXPECT_NE(out.substr(kIndexPrefixOffset, 2), bytes.substr(kIndexPrefixOffset, 2))
              << "insert at " << pos << " not taken in place";
        }
      }
      ++inserted;
    }
    for (size_t pos : {size_t{0}, size_t{1}, view.size() / 2, view.size() - 1}) {
      if (pos >= view.size()) continue;
      IndexPage expected = decoded;
      expected.entries.erase(expected.entries.begin() + static_cast<long>(pos));
      std::string out;
      size_t used = 0;
      ASSERT_EQ(view.EncodeWithRemoved(pos, kPageSize, &out, &used), !expected.entries.empty());
      if (expected.entries.empty()) continue;
      EXPECT_EQ(used, EncodedEntriesSize(expected.entries, true));
      ASSERT_EQ(out, Encoded(expected)) << "remove at " << pos << " of " << view.size();
      IndexPageView followed = view;
      ASSERT_TRUE(followed.FollowRemoved(pos, out));
      ASSERT_TRUE(ReadsAs(followed, expected)) << "after remove at " << pos;
      ASSERT_TRUE(FindsAsWalkAround(followed, expected, pos)) << "after remove at " << pos;
      ++removed;
    }
  }
  EXPECT_GT(inserted, 1000);
  EXPECT_GT(in_place_edits, 300);
  EXPECT_GT(removed, 300);
}

TEST(IndexPageView, NodesAreSearchedAsDecoded) {
  const std::vector<std::string> nodes = FixturePages({kIndexNodePage});
  if (nodes.empty()) GTEST_SKIP() << "fixtures not found";
  for (const std::string& bytes : nodes) {
    IndexPage decoded;
    ASSERT_TRUE(IndexPage::DecodeFrom(bytes, 0, &decoded).ok());
    IndexPageView view;
    ASSERT_TRUE(view.Open(bytes));
    ASSERT_FALSE(view.leaf());
    EXPECT_EQ(view.tail(), decoded.tail);
    ASSERT_EQ(view.size(), decoded.entries.size());
    for (size_t i = 0; i < view.size(); ++i) EXPECT_EQ(view.Child(i), decoded.entries[i].child);
    std::string out;
    size_t used = 0;
    EXPECT_FALSE(view.EncodeWithRemoved(0, kPageSize, &out, &used));  // leaves only
    for (const IndexEntry& probe : Probes(decoded)) {
      EXPECT_EQ(view.LowerBound(probe),
                static_cast<size_t>(
                    std::lower_bound(decoded.entries.begin(), decoded.entries.end(), probe) -
                    decoded.entries.begin()));
    }
  }
}

// Damaged entry maps and prefixes: whatever the view takes, decoding takes alike; what decoding
// refuses, the view refuses.
TEST(IndexPageView, TakesOnlyPagesThatDecode) {
  std::vector<std::string> leaves = Leaves();
  if (leaves.empty()) GTEST_SKIP() << "fixtures not found";
  std::mt19937 rng(7);
  int refused = 0, taken = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string bytes = leaves[rng() % leaves.size()];
    switch (rng() % 4) {
      case 0:  // a bit of the entry map flipped
        bytes[kIndexEntryMapOffset + rng() % (kIndexEntriesStart - kIndexEntryMapOffset)] ^=
            static_cast<char>(1 << (rng() % 8));
        break;
      case 1:  // another shared prefix
        bytes[kIndexPrefixOffset] = static_cast<char>(rng() % 12);
        bytes[kIndexPrefixOffset + 1] = static_cast<char>(rng() % 3 == 0 ? 1 : 0);
        break;
      case 2:  // a map bit near the end of the map
        bytes[kIndexEntriesStart - 1 - rng() % 2] |= static_cast<char>(1 << (rng() % 8));
        break;
      default:  // another page type
        bytes[0] = static_cast<char>(rng() % 6);
        break;
    }
    IndexPage decoded;
    const bool decodes = IndexPage::DecodeFrom(bytes, 0, &decoded).ok();
    IndexPageView view;
    if (!view.Open(bytes)) {
      ++refused;
      continue;
    }
    ASSERT_TRUE(decodes) << "round " << round;
    ASSERT_EQ(view.size(), decoded.entries.size());
    for (size_t i = 0; i < view.size(); ++i) {
      std::string key;
      view.KeyOf(i, &key);
      ASSERT_EQ(key, decoded.entries[i].key);
      ASSERT_EQ(view.EntryPage(i), decoded.entries[i].page);
    }
    // Another prefix leaves the entries out of order: a walk still finds what decoding finds.
    for (const IndexEntry& probe : Probes(decoded)) {
      ASSERT_EQ(view.FirstKeyNotBelow(probe.key), FirstKeyNotBelowByWalk(decoded, probe.key))
          << "round " << round;
    }
    // And so does the view carried over an entry taken out, whatever it knew of the order.
    const size_t pos = view.size() / 2;
    std::string out;
    size_t used = 0;
    if (view.leaf() && pos > 0 && view.EncodeWithRemoved(pos, kPageSize, &out, &used)) {
      IndexPage expected = decoded;
      expected.entries.erase(expected.entries.begin() + static_cast<long>(pos));
      IndexPageView followed = view;
      ASSERT_TRUE(followed.FollowRemoved(pos, out));
      for (const IndexEntry& probe : Probes(expected)) {
        ASSERT_EQ(followed.FirstKeyNotBelow(probe.key),
                  FirstKeyNotBelowByWalk(expected, probe.key))
            << "round " << round << ", after remove at " << pos;
      }
    }
    ++taken;
  }
  EXPECT_GT(refused, 100);
  EXPECT_GT(taken, 100);
}

// Data pages: the files' own and the engine's packing of them.
std::vector<std::string> DataPages() {
  std::vector<std::string> pages;
  for (const std::string& page : FixturePages({kDataPageType})) {
    RowPage decoded;
    if (!RowPage::DecodeFrom(page, 0, &decoded).ok()) continue;
    pages.push_back(page);
    pages.push_back(decoded.EncodeTo(kPageSize));
  }
  return pages;
}

TEST(PackedRows, TakenOnlyWhereEncodingGivesThePageBack) {
  const std::vector<std::string> pages = DataPages();
  if (pages.empty()) GTEST_SKIP() << "fixtures not found";
  int packed_pages = 0;
  for (size_t n = 0; n < pages.size(); ++n) {
    RowPage decoded;
    ASSERT_TRUE(RowPage::DecodeFrom(pages[n], 0, &decoded).ok());
    PackedRows packed;
    const bool is_packed = ReadPacked(pages[n], &packed);
    if (n % 2 == 1) {
      EXPECT_TRUE(is_packed) << "an encoded page is packed";
    }
    if (!is_packed) continue;
    ASSERT_EQ(decoded.EncodeTo(kPageSize), pages[n]);
    ASSERT_EQ(packed.count, decoded.rows.size());
    ++packed_pages;
  }
  EXPECT_GT(packed_pages, 50);

  // Damage the form EncodeTo never writes.
  RowPage two;
  two.owner = 5;
  two.rows = {PageRow{0, "first row"}, PageRow{kSlotDeletedRow, ""}, PageRow{0, "third"}};
  const std::string good = two.EncodeTo(kPageSize);
  PackedRows packed;
  ASSERT_TRUE(ReadPacked(good, &packed));
  struct Damage {
    const char* what;
    size_t at;
    char value;
  };
  for (const Damage& d :
       {Damage{"write stamp", 0x09, 1}, Damage{"byte in the free space", 0x100, 7},
        Damage{"free space count", 0x02, 3}, Damage{"slot bit 0x2000", 0x0F, 0x2F},
        Damage{"second byte", 0x01, 0}, Damage{"slot out of order", 0x0E, 0x00}}) {
    std::string bad = good;
    bad[d.at] = d.value;
    EXPECT_FALSE(ReadPacked(bad, &packed)) << d.what;
  }
}

TEST(PackedRows, RowEditsMatchDecodingAndEncoding) {
  const std::vector<std::string> pages = DataPages();
  if (pages.empty()) GTEST_SKIP() << "fixtures not found";
  int edits = 0;
  for (const std::string& bytes : pages) {
    PackedRows packed;
    if (!ReadPacked(bytes, &packed)) continue;
    RowPage decoded;
    ASSERT_TRUE(RowPage::DecodeFrom(bytes, 0, &decoded).ok());
    const std::vector<std::string> rows = {"", "abc", std::string(40, 'r'), std::string(300, 'w')};
    for (const std::string& row : rows) {
      RowPage added = decoded;
      added.rows.push_back(PageRow{kSlotDeleted, row});
      if (added.Fits(kPageSize)) {
        ASSERT_EQ(WithRowAdded(bytes, packed, kSlotDeleted, row), added.EncodeTo(kPageSize));
        ++edits;
      }
      for (size_t slot : {size_t{0}, decoded.rows.size() / 2, decoded.rows.size() - 1}) {
        if (slot >= decoded.rows.size()) continue;
        for (uint16_t flags : {uint16_t{0}, kSlotDeletedRow}) {
          RowPage changed = decoded;
          changed.rows[slot] = PageRow{flags, row};
          if (!changed.Fits(kPageSize)) continue;
          ASSERT_EQ(WithRowReplaced(bytes, packed, static_cast<uint16_t>(slot), flags, row),
                    changed.EncodeTo(kPageSize))
              << "slot " << slot << " of " << decoded.rows.size() << ", " << row.size() << " bytes";
          ++edits;
        }
      }
    }
  }
  EXPECT_GT(edits, 1000);
}

// Pages as a store, for loading usage maps.
class BytesStore : public PageStore {
 public:
  explicit BytesStore(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t page_size() const override { return kPageSize; }
  Status Read(uint32_t page, std::string* out) override {
    if ((static_cast<size_t>(page) + 1) * kPageSize > bytes_.size()) {
      return Status(ErrorCode::kCorrupt, "no page " + std::to_string(page));
    }
    *out = bytes_.substr(static_cast<size_t>(page) * kPageSize, kPageSize);
    return Status::Ok();
  }
  Status Write(uint32_t, const std::string&) override {
    return Status(ErrorCode::kIo, "read only");
  }
  Result<uint32_t> Allocate(uint32_t) override { return Status(ErrorCode::kIo, "read only"); }
  Status Free(uint32_t, uint32_t) override { return Status(ErrorCode::kIo, "read only"); }

 private:
  std::string bytes_;
};

uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Every usage map of the files (the free page map and each table's page and free space maps),
// walked from the end with Before, gives Pages() backwards, whatever the limit.
TEST(UsageMapEdit, WalkFromTheEndGivesThePagesBackwards) {
  const fs::path dir = fs::path(OSTREVAN_SHARED_DIR) / "fixtures" / "jet4";
  if (!fs::exists(dir)) GTEST_SKIP() << "fixtures not found at " << dir;
  int maps = 0, references = 0;
  for (const auto& file : fs::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint32_t> rows = {kFreePageMapRow};
    for (size_t at = 0; at + kPageSize <= bytes.size(); at += kPageSize) {
      if (bytes[at] != 0x02) continue;  // a table definition: its two maps
      rows.push_back(U32(bytes, at + 0x37));
      rows.push_back(U32(bytes, at + 0x3B));
    }
    BytesStore store(bytes);
    for (uint32_t row : rows) {
      UsageMapEdit map;
      if (!UsageMapEdit::Load(&store, row, &map).ok()) continue;
      const std::vector<uint32_t> pages = map.Pages();
      std::vector<uint32_t> walked;
      for (auto p = map.Before(UINT64_MAX); p; p = map.Before(*p)) walked.push_back(*p);
      ASSERT_EQ(std::vector<uint32_t>(pages.rbegin(), pages.rend()), walked) << file.path();
      for (uint32_t limit : {0u, 1u, 64u, 300u, 4096u, 40000u}) {
        const auto below = std::lower_bound(pages.begin(), pages.end(), limit);
        const auto expected = below == pages.begin() ? std::optional<uint32_t>() : *(below - 1);
        EXPECT_EQ(map.Before(limit).value_or(~0u), expected.value_or(~0u))
            << file.path() << " below " << limit;
      }
      ++maps;
      if (static_cast<uint8_t>(bytes[(row >> 8) * kPageSize]) == kDataPageType) {
        // A reference map's row begins with kind 1.
        const size_t slot_at = (row >> 8) * kPageSize + 14 + 2 * (row & 0xFF);
        const size_t start =
            (static_cast<uint8_t>(bytes[slot_at]) | static_cast<uint8_t>(bytes[slot_at + 1]) << 8) &
            kSlotOffsetMask;
        if (bytes[(row >> 8) * kPageSize + start] == 1) ++references;
      }
    }
  }
  EXPECT_GT(maps, 40);
  EXPECT_GT(references, 0);
}

// Maps of chosen bits, inline and by reference, sparse and dense, bits at every distance from
// the word and block edges the walk skips by.
TEST(UsageMapEdit, WalkFromTheEndOfChosenMaps) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    const bool reference = round % 2 == 1;
    const size_t bit_bytes = reference ? kPageSize - 4 : 64 + rng() % 2000;
    std::string bits(bit_bytes, '\0');
    const int kind = round % 5;
    for (size_t i = 0; i < bit_bytes * 8; ++i) {
      const bool on = kind == 0   ? rng() % 997 == 0
                      : kind == 1 ? rng() % 3 == 0
                      : kind == 2 ? (i % 256 == 255 || i % 256 == 0) && rng() % 2 == 0
                      : kind == 3 ? i == rng() % (bit_bytes * 8)
                                  : (i / 8) % 32 >= 24 && rng() % 50 == 0;
      if (on) bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
    }
    std::string file(4 * kPageSize, '\0');
    std::string row;
    if (reference) {
      row = std::string(1, '\1') + std::string("\3\0\0\0", 4) + std::string(8, '\0');
      std::string map_page(kPageSize, '\0');
      map_page[0] = static_cast<char>(kUsageMapPageType);
      map_page[1] = 0x01;
      map_page.replace(4, bits.size(), bits);
      file.replace(3 * kPageSize, kPageSize, map_page);
    } else {
      row = std::string(1, '\0') + std::string("\x40\0\0\0", 4) + bits;
    }
    RowPage holder;
    holder.rows.push_back(PageRow{0, row});
    file.replace(kPageSize, kPageSize, holder.EncodeTo(kPageSize));
    BytesStore store(file);
    UsageMapEdit map;
    ASSERT_TRUE(UsageMapEdit::Load(&store, kFreePageMapRow, &map).ok());
    const std::vector<uint32_t> pages = map.Pages();
    std::vector<uint32_t> walked;
    for (auto p = map.Before(UINT64_MAX); p; p = map.Before(*p)) walked.push_back(*p);
    ASSERT_EQ(std::vector<uint32_t>(pages.rbegin(), pages.rend()), walked) << "round " << round;
  }
}

}  // namespace
}  // namespace jet
