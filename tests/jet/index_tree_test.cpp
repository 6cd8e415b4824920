// Index trees: long random runs of inserts and removes keep the tree equal to a sorted model,
// with pages split as they fill and given back as they empty.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "format/index_key.h"
#include "write/index_tree.h"

namespace jet {
namespace {

constexpr size_t kPageSize = 4096;
constexpr uint32_t kTable = 2;
constexpr uint32_t kRoot = 3;

// Pages in memory; freed pages are tracked so that leaks show.
class MemoryStore : public PageStore {
 public:
  MemoryStore() {
    IndexPage empty;
    empty.table_page = kTable;
    pages_[kRoot] = empty.EncodeTo(kPageSize);
  }
  size_t page_size() const override { return kPageSize; }
  Status Read(uint32_t page, std::string* out) override {
    auto it = pages_.find(page);
    if (it == pages_.end()) return Status(ErrorCode::kCorrupt, "no page " + std::to_string(page));
    *out = it->second;
    return Status::Ok();
  }
  Status Write(uint32_t page, const std::string& bytes) override {
    pages_[page] = bytes;
    return Status::Ok();
  }
  Result<uint32_t> Allocate(uint32_t) override {
    const uint32_t page = next_++;
    pages_[page] = std::string(kPageSize, '\0');
    return page;
  }
  Status Free(uint32_t page, uint32_t) override {
    pages_.erase(page);
    return Status::Ok();
  }
  size_t live_pages() const { return pages_.size(); }

 private:
  std::map<uint32_t, std::string> pages_;
  uint32_t next_ = 10;
};

IndexEntry EntryFor(int64_t value, uint32_t row, ColumnType type = ColumnType::kLong) {
  IndexEntry e;
  e.key = *EncodeIndexKey({KeyColumn{type, true, "c"}}, {Value::Int(value)});
  e.page = row >> 8;
  e.slot = row & 0xFF;
  return e;
}

void ExpectTreeEquals(IndexTree* tree, const std::set<IndexEntry>& model) {
  std::vector<IndexEntry> walked;
  std::vector<std::string> faults;
  ASSERT_TRUE(tree->Walk(&walked, &faults).ok());
  for (const auto& f : faults) ADD_FAILURE() << f;
  ASSERT_EQ(walked.size(), model.size());
  size_t i = 0;
  for (const auto& e : model) {
    ASSERT_TRUE(walked[i].SameRow(e)) << "entry " << i;
    ++i;
  }
  // FindKey (which reads the pages where they lie) answers as the model does: for every key,
  // with and without its first row excepted, and for a key just above it that no entry has.
  // Every key of a small model; of a large one, the keys of about 400 entries spread over it.
  const size_t stride = model.size() / 400 + 1;
  size_t n = 0;
  for (auto it = model.begin(); it != model.end(); ++n) {
    auto next = std::next(it);
    while (next != model.end() && next->key == it->key) ++next;
    if (n % stride != 0) {
      it = next;
      continue;
    }
    const uint32_t first = it->page << 8 | it->slot;
    uint32_t found = 0;
    auto held = tree->FindKey(it->key, ~0u, &found);
    ASSERT_TRUE(held.ok() && *held) << "key of entry " << first;
    EXPECT_EQ(found, first);
    held = tree->FindKey(it->key, first, &found);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(*held, std::next(it) != next) << "key of entry " << first;
    if (*held) {
      EXPECT_EQ(found, std::next(it)->page << 8 | std::next(it)->slot);
    }
    held = tree->FindKey(it->key + '\0', ~0u);
    ASSERT_TRUE(held.ok());
    EXPECT_FALSE(*held);
    it = next;
  }
}

TEST(IndexTree, RandomInsertsAndRemovesMatchModel) {
  // Rising keys (appends), random keys and many duplicates of few keys.
  for (int pattern = 0; pattern < 3; ++pattern) {
    MemoryStore store;
    IndexTree tree(&store, kRoot, kTable, 0);
    std::set<IndexEntry> model;
    std::mt19937 rng(17 + pattern);
    uint32_t next_row = 1 << 8;
    for (int round = 0; round < 6; ++round) {
      for (int i = 0; i < 4000; ++i) {
        const bool insert = model.empty() || rng() % 3 != 0 || round < 2;
        if (insert) {
          int64_t value = pattern == 0   ? next_row
                          : pattern == 1 ? static_cast<int64_t>(rng()) - (1u << 31)
                                         : rng() % 7;
          IndexEntry e = EntryFor(value, next_row++);
          ASSERT_TRUE(tree.Insert(e).ok());
          model.insert(e);
        } else {
          auto it = model.begin();
          std::advance(it, rng() % model.size());
          Status s = tree.Remove(*it);
          ASSERT_TRUE(s.ok()) << s.message();
          model.erase(it);
        }
      }
      ExpectTreeEquals(&tree, model);
    }
    // Thinned out to a tenth, underfull leaves merge: the tree keeps few pages.
    while (model.size() > 1200) {
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      ASSERT_TRUE(tree.Remove(*it).ok());
      model.erase(it);
    }
    ExpectTreeEquals(&tree, model);
    size_t bytes = 0;
    for (const auto& e : model) bytes += e.key.size() + 4;
    const size_t needed = bytes / (kPageSize - kIndexEntriesStart) + 1;
    EXPECT_LE(store.live_pages(), 8 * needed + 4) << "pattern " << pattern;
    // Emptied, the tree gives every page back but its root.
    while (!model.empty()) {
      ASSERT_TRUE(tree.Remove(*model.begin()).ok());
      model.erase(model.begin());
    }
    ExpectTreeEquals(&tree, model);
    EXPECT_EQ(store.live_pages(), 1u) << "pattern " << pattern;
  }
}

TEST(IndexTree, FindKeySkipsTheRowItself) {
  MemoryStore store;
  IndexTree tree(&store, kRoot, kTable, 0);
  for (uint32_t row = 0x100; row < 0x100 + 3000; ++row)
    ASSERT_TRUE(tree.Insert(EntryFor(row / 2, row)).ok());
  uint32_t found = 0;
  const IndexEntry probe = EntryFor(700, 0);
  EXPECT_TRUE(*tree.FindKey(probe.key, ~0u, &found));
  EXPECT_EQ(found / 2, 700u);
  EXPECT_TRUE(*tree.FindKey(probe.key, found));  // its twin row remains
  EXPECT_FALSE(*tree.FindKey(EntryFor(5000, 0).key, ~0u));
  EXPECT_EQ(tree.Remove(EntryFor(5000, 0x100)).code(), ErrorCode::kCorrupt);
}

}  // namespace
}  // namespace jet
