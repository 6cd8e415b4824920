// Index tree maintenance; see index_tree.h for the invariants.
#include "write/index_tree.h"

#include <algorithm>
#include <memory>

#include "format/index_page_view.h"
#include "util/invariant.h"

namespace jet {

namespace {

constexpr int kMaxDepth = 16;  // far above any real tree: 4096-byte pages, 510-byte keys
constexpr int kMaxWalkPages = 1 << 20;

uint32_t RowOf(const IndexEntry& e) { return e.page << 8 | e.slot; }

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// The child of a node that an entry belongs under: the first entry not below it, else the
// tail, else (a node without tail) the last entry's child.
// A node's entries are in order, so the first not below is found by halving.
// Where to cut `entries` into two pages that both fit: the cut nearest to `preferred` (the
// first `cut` entries go left), or 0 when no cut fits both (entries of very different sizes
// fit only where their bytes, not their count, fall in half).
size_t FittingCut(const std::vector<IndexEntry>& entries, bool leaf, size_t preferred,
                  size_t page_size) {
  const size_t n = entries.size();
  auto fits = [&](size_t from, size_t to) {
    return kIndexEntriesStart + EncodedEntriesSize(entries, from, to, leaf) <= page_size;
  };
  preferred = std::clamp<size_t>(preferred, 1, n > 1 ? n - 1 : 1);
  for (size_t step = 0; step < n; ++step) {
    for (size_t cut : {preferred - std::min(step, preferred), preferred + step}) {
      if (cut >= 1 && cut < n && fits(0, cut) && fits(cut, n)) return cut;
    }
  }
  return 0;
}

int ChildPosition(const IndexPage& node, const IndexEntry& e) {
  const auto at = std::lower_bound(node.entries.begin(), node.entries.end(), e);
  if (at != node.entries.end()) return static_cast<int>(at - node.entries.begin());
  if (node.tail != 0) return -1;
  return node.entries.empty() ? -1 : static_cast<int>(node.entries.size()) - 1;
}

uint32_t ChildAt(const IndexPage& node, int pos) {
  return pos < 0 ? node.tail : node.entries[pos].child;
}

// Whether the entry at `at` of a leaf lies strictly between its neighbours. An edit puts an
// entry where lower_bound finds its place, which holds whatever order the rest of the page is
// in; so a leaf in key order before the edit is in key order after it.
[[maybe_unused]] bool PlacedInOrder(const std::vector<IndexEntry>& entries, size_t at) {
  return (at == 0 || entries[at - 1] < entries[at]) &&
         (at + 1 == entries.size() || entries[at] < entries[at + 1]);
}

// The same on the page bytes, for the entry `e` the view's page now holds at `at`.
[[maybe_unused]] bool PlacedInOrder(const IndexPageView& leaf, size_t at, const IndexEntry& e) {
  if (at >= leaf.size() || !leaf.SameRow(at, e) || leaf.CompareKey(at, e.key) != 0) return false;
  const bool above_previous = at == 0 || leaf.Below(at - 1, e);
  const bool below_next = at + 1 == leaf.size() ||
                          (!leaf.Below(at + 1, e) &&
                           (leaf.CompareKey(at + 1, e.key) != 0 || !leaf.SameRow(at + 1, e)));
  return above_previous && below_next;
}

IndexEntry AsNodeEntry(const IndexEntry& last, uint32_t child) {
  IndexEntry e = last;
  e.child = child;
  return e;
}

}  // namespace

Status IndexTree::Load(uint32_t page, IndexPage* out) {
  std::string bytes;
  JET_RETURN_IF_ERROR(store_->Read(page, &bytes));
  JET_RETURN_IF_ERROR(IndexPage::DecodeFrom(bytes, page, out));
  if (out->table_page != table_page_) {
    return Status(ErrorCode::kCorrupt,
                  "index page " + std::to_string(page) + " belongs to another table");
  }
  return Status::Ok();
}

Status IndexTree::Store(uint32_t page, const IndexPage& content) {
  JET_RETURN_IF_ERROR(store_->Write(page, content.EncodeTo(store_->page_size())));
  uint64_t stamp = 0;
  if (cache_ != nullptr && store_->Held(page, &stamp) != nullptr) {
    cache_->Get(page)->encoded_stamp = stamp;
  }
  return Status::Ok();
}

Status IndexTree::Descend(const IndexEntry& entry, std::vector<Step>* path) {
  path->clear();
  uint32_t page = root_;
  int child_pos = -1;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Step step;
    step.page = page;
    step.child_pos = child_pos;
    JET_RETURN_IF_ERROR(Load(page, &step.content));
    const bool leaf = step.content.leaf;
    if (!leaf) {
      child_pos = ChildPosition(step.content, entry);
      page = ChildAt(step.content, child_pos);
      if (page == 0) {
        return Status(ErrorCode::kCorrupt,
                      "index page " + std::to_string(step.page) + ": node without children");
      }
    }
    path->push_back(std::move(step));
    if (leaf) return Status::Ok();
  }
  return Status(ErrorCode::kCorrupt,
                "index from page " + std::to_string(root_) + ": tree deeper than any index");
}

Status IndexTree::SetNeighbourLink(uint32_t page, bool set_next, uint32_t value) {
  if (page == 0) return Status::Ok();
  // A page the store holds as EncodeTo wrote it, and that decodes (its view opened on these
  // very bytes), would be encoded again exactly so with only the link changed: the link's four
  // bytes are changed where they lie.
  uint64_t stamp = 0;
  IndexViewCache::Page* level = cache_ != nullptr ? cache_->Find(page) : nullptr;
  if (level != nullptr && store_->Held(page, &stamp) != nullptr && level->open &&
      level->stamp == stamp && level->encoded_stamp == stamp &&
      level->view.table_page() == table_page_) {
    std::string* bytes = store_->HeldToChange(page, &stamp);
    if (bytes != nullptr) {
      const size_t at = set_next ? kIndexNextOffset : kIndexPrevOffset;
      for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
      level->open = false;  // its view read the old link
      level->encoded_stamp = stamp;
      return Status::Ok();
    }
  }
  IndexPage p;
  JET_RETURN_IF_ERROR(Load(page, &p));
  (set_next ? p.next : p.prev) = value;
  return Store(page, p);
}

Status IndexTree::SplitRoot(Step* root) {
  IndexPage& r = root->content;
  auto left_page = store_->Allocate(usage_map_);
  if (!left_page.ok()) return left_page.status();
  auto right_page = store_->Allocate(usage_map_);
  if (!right_page.ok()) return right_page.status();
  const size_t half = FittingCut(r.entries, r.leaf, r.entries.size() / 2, store_->page_size());
  if (half == 0) return Status(ErrorCode::kUnsupported, "index entries too long to split a page");
  IndexPage left, right;
  left.leaf = right.leaf = r.leaf;
  left.table_page = right.table_page = table_page_;
  left.level = right.level = r.level;
  left.entries.assign(r.entries.begin(), r.entries.begin() + half);
  right.entries.assign(r.entries.begin() + half, r.entries.end());
  right.tail = r.tail;  // the root's tail stays rightmost
  left.next = *right_page;
  right.prev = *left_page;
  if (!left.Fits(store_->page_size()) || !right.Fits(store_->page_size())) {
    return Status(ErrorCode::kUnsupported, "index entries too long to split a page");
  }
  JET_RETURN_IF_ERROR(Store(*left_page, left));
  JET_RETURN_IF_ERROR(Store(*right_page, right));
  IndexPage top;
  top.leaf = false;
  top.table_page = table_page_;
  top.level = static_cast<uint8_t>(r.level + 1);
  top.entries.push_back(AsNodeEntry(left.entries.back(), *left_page));
  top.tail = *right_page;
  return Store(root->page, top);
}

Status IndexTree::Settle(std::vector<Step>* path, size_t depth) {
  const size_t page_size = store_->page_size();
  while (true) {
    Step& step = (*path)[depth];
    IndexPage& p = step.content;
    const bool is_root = depth == 0;

    if (p.entries.empty() && (p.leaf || p.tail == 0) && !is_root) {
      // Empty: unlink from its level and from its parent, give the page back.
      JET_RETURN_IF_ERROR(SetNeighbourLink(p.prev, true, p.next));
      JET_RETURN_IF_ERROR(SetNeighbourLink(p.next, false, p.prev));
      JET_RETURN_IF_ERROR(store_->Free(step.page, usage_map_));
      IndexPage& parent = (*path)[depth - 1].content;
      if (step.child_pos >= 0) {
        parent.entries.erase(parent.entries.begin() + step.child_pos);
      } else if (!parent.entries.empty()) {
        parent.tail = parent.entries.back().child;
        parent.entries.pop_back();
      } else {
        parent.tail = 0;
      }
      --depth;
      continue;
    }

    // A leaf left less than a quarter full merges into its left neighbour under the same
    // parent when both fit one page; this page then empties and goes as above.
    if (p.leaf && !is_root && !p.entries.empty() &&
        EncodedEntriesSize(p.entries, true) * 4 < page_size - kIndexEntriesStart) {
      IndexPage& parent = (*path)[depth - 1].content;
      const int left_pos =
          step.child_pos >= 0 ? step.child_pos - 1 : static_cast<int>(parent.entries.size()) - 1;
      if (left_pos >= 0) {
        const uint32_t left_page = parent.entries[left_pos].child;
        IndexPage left;
        JET_RETURN_IF_ERROR(Load(left_page, &left));
        if (left.leaf && left.next == step.page) {
          IndexPage merged = left;
          merged.entries.insert(merged.entries.end(), p.entries.begin(), p.entries.end());
          if (merged.Fits(page_size)) {
            merged.next = p.next;
            JET_RETURN_IF_ERROR(Store(left_page, merged));
            JET_RETURN_IF_ERROR(SetNeighbourLink(p.next, false, left_page));
            JET_RETURN_IF_ERROR(store_->Free(step.page, usage_map_));
            if (step.child_pos >= 0) {
              parent.entries[left_pos] = AsNodeEntry(merged.entries.back(), left_page);
              parent.entries.erase(parent.entries.begin() + step.child_pos);
            } else {
              parent.tail = left_page;
              parent.entries.erase(parent.entries.begin() + left_pos);
            }
            --depth;
            continue;
          }
        }
      }
    }

    if (!p.Fits(page_size)) {
      if (is_root) return SplitRoot(&step);
      // Split: a new page takes the left part and goes in front of this one.
      auto fresh = store_->Allocate(usage_map_);
      if (!fresh.ok()) return fresh.status();
      // Appending at the right end of the index (rising keys) leaves the left page full.
      const bool appending = p.next == 0 && step.child_pos < 0;
      const size_t keep_left = FittingCut(
          p.entries, p.leaf, appending ? p.entries.size() - 1 : p.entries.size() / 2, page_size);
      if (keep_left == 0)
        return Status(ErrorCode::kUnsupported, "index entries too long to split a page");
      IndexPage left;
      left.leaf = p.leaf;
      left.table_page = table_page_;
      left.level = p.level;
      left.entries.assign(p.entries.begin(), p.entries.begin() + static_cast<long>(keep_left));
      p.entries.erase(p.entries.begin(), p.entries.begin() + static_cast<long>(keep_left));
      left.prev = p.prev;
      left.next = step.page;
      JET_RETURN_IF_ERROR(SetNeighbourLink(p.prev, true, *fresh));
      p.prev = *fresh;
      JET_RETURN_IF_ERROR(Store(*fresh, left));
      JET_RETURN_IF_ERROR(Store(step.page, p));
      IndexPage& parent = (*path)[depth - 1].content;
      const size_t at =
          step.child_pos >= 0 ? static_cast<size_t>(step.child_pos) : parent.entries.size();
      parent.entries.insert(parent.entries.begin() + at, AsNodeEntry(left.entries.back(), *fresh));
      if (step.child_pos >= 0) {
        parent.entries[at + 1] = AsNodeEntry(p.entries.back(), step.page);
      }
      --depth;
      continue;
    }

    JET_RETURN_IF_ERROR(Store(step.page, p));
    if (is_root) {
      if (!p.leaf && p.entries.empty()) return CollapseRoot();
      return Status::Ok();
    }
    // Keep the parent's entry equal to this page's last entry.
    IndexPage& parent = (*path)[depth - 1].content;
    if (step.child_pos < 0 || p.entries.empty()) return Status::Ok();
    IndexEntry wanted = AsNodeEntry(p.entries.back(), step.page);
    IndexEntry& have = parent.entries[step.child_pos];
    if (have.SameRow(wanted) && have.child == wanted.child) return Status::Ok();
    have = wanted;
    --depth;
  }
}

Status IndexTree::CollapseRoot() {
  // A root node left with its tail child alone: the child's content moves up into the root.
  for (int guard = 0; guard < kMaxDepth; ++guard) {
    IndexPage root;
    JET_RETURN_IF_ERROR(Load(root_, &root));
    if (root.leaf || !root.entries.empty()) return Status::Ok();
    if (root.tail == 0) {
      IndexPage empty;
      empty.leaf = true;
      empty.table_page = table_page_;
      return Store(root_, empty);
    }
    const uint32_t child_page = root.tail;
    IndexPage child;
    JET_RETURN_IF_ERROR(Load(child_page, &child));
    child.prev = child.next = 0;
    JET_RETURN_IF_ERROR(Store(root_, child));
    JET_RETURN_IF_ERROR(store_->Free(child_page, usage_map_));
  }
  return Status::Ok();
}

IndexViewCache::Page* IndexTree::ViewOf(IndexViewCache* cache, uint32_t page, std::string* fresh) {
  IndexViewCache::Page& level = *cache->Get(page);
  uint64_t stamp = 0;
  if (const std::string* held = store_->Held(page, &stamp)) {
    // The view reads the store's own bytes.
    if (!level.open || level.stamp != stamp || level.view.bytes() != held) {
      level.open = level.view.Open(*held);
      level.stamp = stamp;
    }
  } else {
    bool same = false;
    if (level.open && level.stamp == 0 && !store_->SameAs(page, level.bytes, &same).ok()) {
      return nullptr;
    }
    if (!same) {
      if (!store_->Read(page, fresh).ok()) return nullptr;
      level.bytes.swap(*fresh);
      level.open = level.view.Open(level.bytes);
      level.stamp = 0;
    }
  }
  if (!level.open || level.view.table_page() != table_page_) return nullptr;
  return &level;
}

uint32_t IndexTree::ChildOf(const IndexPageView& node, const IndexEntry& entry, int* child_pos) {
  // The child as ChildPosition picks it.
  const size_t at = node.LowerBound(entry);
  if (at < node.size()) {
    *child_pos = static_cast<int>(at);
  } else if (node.tail() != 0) {
    *child_pos = -1;
  } else {
    *child_pos = node.size() == 0 ? -1 : static_cast<int>(node.size()) - 1;
  }
  return *child_pos < 0 ? node.tail() : node.Child(static_cast<size_t>(*child_pos));
}

Status IndexTree::EditInPlace(const IndexEntry& entry, bool insert, bool* done) {
  *done = false;
  const size_t page_size = store_->page_size();
  // Without a cache of the caller's, one for this edit.
  IndexViewCache own;
  IndexViewCache* cache = cache_ != nullptr ? cache_ : &own;
  cache->Trim();
  std::string fresh;
  const IndexPageView* parent = nullptr;
  int child_pos = -1;  // in the parent: the entry pointing here, or -1 for the tail child
  uint32_t page = root_;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    IndexViewCache::Page* opened = ViewOf(cache, page, &fresh);
    if (opened == nullptr) return Status::Ok();  // the decoding way reports it
    IndexViewCache::Page& level = *opened;
    const IndexPageView& view = level.view;
    if (!view.leaf()) {
      const uint32_t child = ChildOf(view, entry, &child_pos);
      // A page that is its own child is a cycle, for the decoding way to report.
      if (child == 0 || child == page) return Status::Ok();
      page = child;
      parent = &view;
      continue;
    }
    const size_t at = view.LowerBound(entry);
    const bool present = at < view.size() && view.SameRow(at, entry);
    // An entry already there, or one missing, is for the decoding way to report.
    if (present == insert) return Status::Ok();
    std::string out;
    size_t used = 0;
    // A leaf the store holds takes the entry where it lies when that comes out the same.
    const bool in_place =
        insert && level.stamp != 0 && view.CanInsertInPlace(at, entry, page_size, &used);
    // False for a leaf that must split, or one left empty.
    const bool written =
        in_place || (insert ? view.EncodeWithInserted(at, entry, page_size, &out, &used)
                            : view.EncodeWithRemoved(at, page_size, &out, &used));
    if (!written) return Status::Ok();
    if (depth > 0) {
      // A leaf this empty may merge with its left neighbour (see Settle).
      if (used * 4 < page_size - kIndexEntriesStart) return Status::Ok();
      // The parent's entry for this page must be its last entry, before and after.
      if (child_pos >= 0) {
        const size_t pos = static_cast<size_t>(child_pos);
        const size_t last = view.size() - 1;
        if (parent->Child(pos) != page) return Status::Ok();
        if (insert && at == view.size()) {
          if (!parent->SameRow(pos, entry)) return Status::Ok();
        } else {
          if (!insert && at == last) return Status::Ok();  // the last entry goes
          IndexEntry kept;
          view.KeyOf(last, &kept.key);
          kept.page = view.EntryPage(last);
          kept.slot = view.EntrySlot(last);
          if (!parent->SameRow(pos, kept)) return Status::Ok();
        }
      }
    }
    if (in_place) {
      std::string* bytes = store_->HeldToChange(page, &level.stamp);
      if (bytes == nullptr || bytes != view.bytes()) {  // not the bytes the view reads
        level.open = false;
        return Status::Ok();
      }
      level.view.InsertInPlace(at, entry, bytes);
      level.encoded_stamp = level.stamp;  // what SpliceInserted, so EncodeTo, would write
      JET_INVARIANT(PlacedInOrder(level.view, at, entry));
      *done = true;
      return Status::Ok();
    }
    // A store that takes the bytes holds them for the page; one that does not leaves them.
    JET_RETURN_IF_ERROR(store_->WriteTaking(page, &out));
    // The level now reads what the store holds for the page.
    level.stamp = 0;
    [[maybe_unused]] const size_t size_before = view.size();
    auto follow = [&](const std::string& now) {
      return insert ? level.view.FollowInserted(at, entry, now)
                    : level.view.FollowRemoved(at, now);
    };
    if (const std::string* now = store_->Held(page, &level.stamp)) {
      level.open = follow(*now);
      level.encoded_stamp = level.stamp;
    } else {
      level.bytes.swap(out);
      level.open = follow(level.bytes);
      level.stamp = 0;
    }
    // The view now reads the edited leaf: one entry more or less, the new one in its place.
    JET_INVARIANT(!level.open || level.view.size() == (insert ? size_before + 1 : size_before - 1));
    JET_INVARIANT(!level.open || !insert || PlacedInOrder(level.view, at, entry));
    *done = true;
    return Status::Ok();
  }
  return Status::Ok();
}

Status IndexTree::Insert(const IndexEntry& entry) {
  bool done = false;
  JET_RETURN_IF_ERROR(EditInPlace(entry, true, &done));
  if (done) return Status::Ok();
  std::vector<Step> path;
  JET_RETURN_IF_ERROR(Descend(entry, &path));
  auto& entries = path.back().content.entries;
  auto at = std::lower_bound(entries.begin(), entries.end(), entry);
  if (at != entries.end() && at->SameRow(entry)) {
    return Status(ErrorCode::kCorrupt, "index from page " + std::to_string(root_) +
                                           " already holds an entry for this row");
  }
  IndexEntry leaf_entry = entry;
  leaf_entry.child = 0;
  [[maybe_unused]] const size_t placed = static_cast<size_t>(at - entries.begin());
  entries.insert(at, leaf_entry);
  JET_INVARIANT(PlacedInOrder(entries, placed));
  return Settle(&path, path.size() - 1);
}

Status IndexTree::Remove(const IndexEntry& entry) {
  bool done = false;
  JET_RETURN_IF_ERROR(EditInPlace(entry, false, &done));
  if (done) return Status::Ok();
  std::vector<Step> path;
  JET_RETURN_IF_ERROR(Descend(entry, &path));
  auto& entries = path.back().content.entries;
  auto at = std::lower_bound(entries.begin(), entries.end(), entry);
  if (at == entries.end() || !at->SameRow(entry)) {
    return Status(ErrorCode::kCorrupt, "index from page " + std::to_string(root_) +
                                           " has no entry for row " + std::to_string(entry.page) +
                                           ":" + std::to_string(entry.slot));
  }
  entries.erase(at);
  return Settle(&path, path.size() - 1);
}

Status IndexTree::RemoveRow(uint32_t page, uint8_t slot, std::string* key) {
  std::vector<IndexEntry> entries;
  std::vector<std::string> faults;
  JET_RETURN_IF_ERROR(Walk(&entries, &faults));
  for (const IndexEntry& e : entries) {
    if (e.page == page && e.slot == slot) {
      if (key != nullptr) *key = e.key;
      return Remove(e);
    }
  }
  return Status(ErrorCode::kCorrupt, "index from page " + std::to_string(root_) +
                                         " has no entry for row " + std::to_string(page) + ":" +
                                         std::to_string(slot) +
                                         (faults.empty() ? "" : " (" + faults.front() + ")"));
}

bool IndexTree::FindKeyInPlace(const IndexEntry& probe, uint32_t except, uint32_t* found,
                               bool* held) {
  IndexViewCache own;
  IndexViewCache* cache = cache_ != nullptr ? cache_ : &own;
  cache->Trim();
  std::string fresh;
  uint32_t page = root_;
  const IndexViewCache::Page* level = nullptr;
  for (int depth = 0;; ++depth) {
    if (depth == kMaxDepth) return false;
    level = ViewOf(cache, page, &fresh);
    if (level == nullptr) return false;
    if (level->view.leaf()) break;
    int child_pos = -1;
    const uint32_t child = ChildOf(level->view, probe, &child_pos);
    if (child == 0 || child == page) return false;
    page = child;
  }
  // From the leaf on, as the decoding way walks it: entry by entry, then the next leaf.
  *held = false;
  for (int hops = 0; hops < kMaxWalkPages; ++hops) {
    const IndexPageView& view = level->view;
    for (size_t i = view.FirstKeyNotBelow(probe.key); i < view.size(); ++i) {
      const int order = view.CompareKey(i, probe.key);
      if (order < 0) continue;
      if (order > 0) return true;
      const uint32_t row = view.EntryPage(i) << 8 | view.EntrySlot(i);
      if (row == except) continue;
      if (found != nullptr) *found = row;
      *held = true;
      return true;
    }
    if (view.next() == 0 || view.next() == page) return true;
    page = view.next();
    cache->Trim();
    level = ViewOf(cache, page, &fresh);
    if (level == nullptr) return false;
  }
  return true;
}

Result<bool> IndexTree::FindKey(const std::string& key, uint32_t except, uint32_t* found) {
  IndexEntry probe;
  probe.key = key;
  // On the page bytes where the pages allow it; the decoding way otherwise, which names the
  // fault it meets.
  bool held = false;
  if (FindKeyInPlace(probe, except, found, &held)) return held;
  std::vector<Step> path;
  JET_RETURN_IF_ERROR(Descend(probe, &path));
  IndexPage page = std::move(path.back().content);
  uint32_t page_no = path.back().page;
  for (int hops = 0; hops < kMaxWalkPages; ++hops) {
    for (const auto& e : page.entries) {
      if (e.key < key) continue;
      if (e.key != key) return false;
      if (RowOf(e) == except) continue;
      if (found != nullptr) *found = RowOf(e);
      return true;
    }
    if (page.next == 0 || page.next == page_no) return false;
    page_no = page.next;
    JET_RETURN_IF_ERROR(Load(page_no, &page));
  }
  return false;
}

Status IndexTree::WalkPage(uint32_t page_no, int depth, const IndexEntry* upper,
                           std::vector<IndexEntry>* out, std::vector<std::string>* faults,
                           std::vector<uint32_t>* leaves, int* visited) {
  const std::string where = "index page " + std::to_string(page_no);
  if (depth > kMaxDepth || ++*visited > kMaxWalkPages) {
    faults->push_back(where + ": tree deeper than any index, or a cycle");
    return Status::Ok();
  }
  IndexPage page;
  Status s = Load(page_no, &page);
  if (!s.ok()) {
    faults->push_back(s.message());
    return Status::Ok();
  }
  for (size_t i = 1; i < page.entries.size(); ++i) {
    if (!(page.entries[i - 1] < page.entries[i])) {
      faults->push_back(where + ": entries out of order at " + std::to_string(i) + " (key " +
                        Hex(page.entries[i].key) + ")");
    }
  }
  if (upper != nullptr && !page.entries.empty() && upper->operator<(page.entries.back())) {
    faults->push_back(where + ": holds entries above its parent's entry");
  }
  if (page.leaf) {
    leaves->push_back(page_no);
    out->insert(out->end(), page.entries.begin(), page.entries.end());
    return Status::Ok();
  }
  for (const auto& e : page.entries) {
    const size_t before = out->size();
    JET_RETURN_IF_ERROR(WalkPage(e.child, depth + 1, &e, out, faults, leaves, visited));
    if (out->size() == before)
      faults->push_back(where + ": child page " + std::to_string(e.child) + " is empty");
  }
  if (page.tail != 0) {
    JET_RETURN_IF_ERROR(WalkPage(page.tail, depth + 1, upper, out, faults, leaves, visited));
  }
  return Status::Ok();
}

Status IndexTree::Walk(std::vector<IndexEntry>* entries, std::vector<std::string>* faults) {
  entries->clear();
  std::vector<uint32_t> leaves;
  int visited = 0;
  JET_RETURN_IF_ERROR(WalkPage(root_, 0, nullptr, entries, faults, &leaves, &visited));
  for (size_t i = 1; i < entries->size(); ++i) {
    if (!((*entries)[i - 1] < (*entries)[i])) {
      faults->push_back("index from page " + std::to_string(root_) +
                        ": entries out of order between pages");
      break;
    }
  }
  // The leaves' links must chain them in tree order.
  for (size_t i = 0; i < leaves.size(); ++i) {
    IndexPage leaf;
    if (!Load(leaves[i], &leaf).ok()) continue;
    const uint32_t want_prev = i == 0 ? 0 : leaves[i - 1];
    const uint32_t want_next = i + 1 == leaves.size() ? 0 : leaves[i + 1];
    if (leaf.prev != want_prev || leaf.next != want_next) {
      faults->push_back("index page " + std::to_string(leaves[i]) +
                        ": leaf links do not follow the tree");
    }
  }
  return Status::Ok();
}

}  // namespace jet
