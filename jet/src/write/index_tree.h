// IndexTree: one index's tree of pages, kept in key order on insert and remove.
//
// Invariants kept (and checked by Verify):
// - leaves hold every entry of the index, in order, linked left to right by prev/next;
// - a node entry is the last entry under its child; a node's tail child (if any) holds the
//   entries above its last entry and has no entry of its own;
// - the root stays on its page (the table definition points at it): when it overflows its
//   entries move to two new pages below it, when it is left with a single child that child
//   moves back up.
// A page that overflows splits in two, the new page taking the left part (so the parent's
// reference to the old page stays right); a page left empty is unlinked and freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/index_page.h"
#include "format/index_page_view.h"
#include "read/page_table.h"
#include "write/page_store.h"

namespace jet {

// Index pages in-place edits went through, each with its view: a bulk insert goes down the
// same node pages entry after entry, and keeps coming back to the leaves its keys end in. A
// view reads the store's own bytes of a page the store holds, and is used only while their
// stamp stays; of a page read from the file it reads a copy, used while the file's bytes are
// the same. Any other change to a page (a split, a decoded rewrite) simply makes the edit open
// it again. A handle keeps the cache from one save to the next (a single save goes down
// through the same root and nodes as the last), which needs nothing more: the stamps of a save
// that ended are given to no other bytes, so its pages are opened again, unless
// KeepSavedPages made copies of them first. At most kPages pages
// are kept: when that many are held, the cache starts again empty.
class IndexViewCache {
 public:
  static constexpr size_t kPages = 512;  // about 3 MB
  struct Page {
    std::string bytes;   // a copy of the page, where the store does not hold it
    IndexPageView view;  // of the store's bytes, or of `bytes`; a page stays where it was made
    bool open = false;
    uint64_t stamp = 0;  // the store's stamp for the bytes the view reads (PageStore::Held), or 0
    // The stamp of the store's bytes for the page when they are known to be as
    // IndexPage::EncodeTo writes them (written by it or by the view's edits, which match it).
    uint64_t encoded_stamp = 0;
  };
  // The page's entry (made empty when new); the edits of one call of EditInPlace stay.
  Page* Get(uint32_t page) {
    auto& slot = pages_.At(page);
    if (!slot) slot.reset(new Page);
    return slot.get();
  }
  // The page's entry, or null when it has none.
  Page* Find(uint32_t page) {
    auto* slot = pages_.Find(page);
    return slot != nullptr ? slot->get() : nullptr;
  }
  void Trim() {
    if (pages_.size() >= kPages) pages_.clear();
  }
  size_t size() const { return pages_.size(); }
  // At the end of a save made in `store`, which wrote `pages`: the views of those pages go
  // over to copies of their bytes, which the file now holds, so that the next save finds them
  // open.
  template <typename Pages>
  void KeepSavedPages(PageStore* store, const Pages& pages) {
    for (const auto& [page, bytes] : pages) {
      Page* level = Find(page);
      if (level == nullptr || !level->open || level->stamp == 0) continue;
      uint64_t stamp = 0;
      const std::string* held = store->Held(page, &stamp);
      if (held == nullptr || stamp != level->stamp || level->view.bytes() != held) {
        level->open = false;
        continue;
      }
      level->bytes = *held;
      level->view.ReadCopy(level->bytes);
      level->stamp = 0;
      level->encoded_stamp = 0;
    }
  }

 private:
  PageTable<std::unique_ptr<Page>> pages_;
};

class IndexTree {
 public:
  // `root`: the index's first page; `table_page`: its table definition; `usage_map`: the
  // row of its page usage map (page << 8 | slot), where new pages are recorded.
  // `cache`, when given, is kept by the caller across edits of this index (see IndexViewCache).
  IndexTree(PageStore* store, uint32_t root, uint32_t table_page, uint32_t usage_map,
            IndexViewCache* cache = nullptr)
      : store_(store), root_(root), table_page_(table_page), usage_map_(usage_map), cache_(cache) {}

  Status Insert(const IndexEntry& entry);
  // kCorrupt when the entry is not there.
  Status Remove(const IndexEntry& entry);
  // Removes the entry of the row `page`:`slot` whatever its key, found by walking the whole
  // index: for a row whose key cannot be built (or is not where its key would put it).
  // kCorrupt when the index holds no entry for the row. The key it had in *key, if given.
  Status RemoveRow(uint32_t page, uint8_t slot, std::string* key = nullptr);
  // Whether an entry with `key` exists for a row other than `except` (page << 8 | slot;
  // pass ~0u to exclude none); its row in *found.
  Result<bool> FindKey(const std::string& key, uint32_t except, uint32_t* found = nullptr);
  // Every entry in order, walking the tree; a line in `faults` for every broken rule.
  Status Walk(std::vector<IndexEntry>* entries, std::vector<std::string>* faults);

 private:
  struct Step {
    uint32_t page = 0;
    IndexPage content;
    int child_pos = -1;  // in the parent: the entry pointing here, or -1 for the tail child
  };

  // The common insert (or remove), done on the page bytes (see index_page_view.h): *done is
  // false, with nothing written, whenever the tree needs more than the one leaf rewritten.
  Status EditInPlace(const IndexEntry& entry, bool insert, bool* done);
  // FindKey on the page bytes: false when a page is one the views leave to the decoding way
  // (nothing is known then), else whether the key is held in *held.
  bool FindKeyInPlace(const IndexEntry& probe, uint32_t except, uint32_t* found, bool* held);
  // The cached view of `page`: of the store's own bytes where it holds the page (opened afresh
  // unless their stamp stayed), else of a copy (opened afresh unless the copy is the page's
  // bytes now; `fresh` is room for reading); null when the page cannot be read or the view
  // cannot take it, or it belongs to another table.
  IndexViewCache::Page* ViewOf(IndexViewCache* cache, uint32_t page, std::string* fresh);
  // The child of a node that `entry` belongs under, as ChildPosition picks it; its position in
  // the node in *child_pos (-1 for the tail).
  static uint32_t ChildOf(const IndexPageView& node, const IndexEntry& entry, int* child_pos);
  Status Load(uint32_t page, IndexPage* out);
  Status Store(uint32_t page, const IndexPage& content);
  // Pages from the root down to the leaf where `entry` belongs.
  Status Descend(const IndexEntry& entry, std::vector<Step>* path);
  // After path[depth] changed: writes it, splitting or unlinking it as needed, and carries
  // the change up the path.
  Status Settle(std::vector<Step>* path, size_t depth);
  Status SplitRoot(Step* root);
  Status SetNeighbourLink(uint32_t page, bool set_next, uint32_t value);
  Status CollapseRoot();
  Status WalkPage(uint32_t page, int depth, const IndexEntry* upper, std::vector<IndexEntry>* out,
                  std::vector<std::string>* faults, std::vector<uint32_t>* leaves, int* visited);

  PageStore* store_;
  uint32_t root_;
  uint32_t table_page_;
  uint32_t usage_map_;
  IndexViewCache* cache_;
};

}  // namespace jet
