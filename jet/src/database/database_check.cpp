// Check: walks every user table and its indexes and reports each fault found.
//
// For each table: the rows in table order (decoded, overflow rows followed), and the row count
// of its definition (a count that differs is a note, not a fault: the product leaves such); each
// page its usage map lists must be a data page of the table (or a long value page); each index must
// hold exactly one entry per row, with the key the row's values give, in key order, its pages
// linked as the tree says and listed in the index's usage map; an entry whose key the engine cannot
// build (a character beyond those it knows, a kind it does not key) is matched by its row, and a
// note counts those not verified. No page in use may be marked free in the file's free page map. A
// table's properties (its catalog row's LvProp) must decode.
#include <algorithm>
#include <map>
#include <set>

#include "database/file_database.h"
#include "format/row_page.h"
#include "util/errors.h"
#include "write/index_tree.h"
#include "write/long_value_store.h"
#include "write/row_decoder.h"
#include "write/save.h"
#include "write/usage_map_edit.h"
#include "write/writable_table.h"

namespace jet {

namespace {

std::string RowText(uint32_t page, uint32_t slot) {
  return std::to_string(page) + ":" + std::to_string(slot);
}

// One index's entries against its table's rows. `want`: the entry each row should have (its
// key empty when the engine cannot build it, with the reason in `unbuilt`); `walked`: the
// entries the index holds, in index order. A row without a key is matched by the row its entry
// points to, and the number of such entries is a note: they are not verified.
void CompareIndexEntries(const std::string& where, std::vector<IndexEntry> want,
                         const std::vector<bool>& unbuilt_rows, const std::string& unbuilt,
                         const std::vector<IndexEntry>& walked, std::vector<std::string>* faults,
                         std::vector<std::string>* notes) {
  auto row_of = [](const IndexEntry& e) { return std::make_pair(e.page, e.slot); };
  std::set<std::pair<uint32_t, uint8_t>> unverified;
  std::vector<IndexEntry> keyed;
  for (size_t i = 0; i < want.size(); ++i) {
    if (unbuilt_rows[i])
      unverified.insert(row_of(want[i]));
    else
      keyed.push_back(std::move(want[i]));
  }
  std::vector<IndexEntry> held;
  std::set<std::pair<uint32_t, uint8_t>> found;
  for (const IndexEntry& e : walked) {
    if (unverified.count(row_of(e)) && found.insert(row_of(e)).second) continue;
    held.push_back(e);
  }
  std::sort(keyed.begin(), keyed.end());
  std::sort(held.begin(), held.end());
  std::vector<IndexEntry> missing, extra;
  std::set_difference(keyed.begin(), keyed.end(), held.begin(), held.end(),
                      std::back_inserter(missing));
  std::set_difference(held.begin(), held.end(), keyed.begin(), keyed.end(),
                      std::back_inserter(extra));
  for (const auto& row : unverified) {
    if (!found.count(row)) missing.push_back(IndexEntry{"", row.first, row.second});
  }
  size_t shown = 0;
  for (const auto& e : missing) {
    if (shown++ < 10) faults->push_back(where + ": no entry for row " + RowText(e.page, e.slot));
  }
  for (const auto& e : extra) {
    if (shown++ < 10)
      faults->push_back(where + ": entry for row " + RowText(e.page, e.slot) +
                        " that the table does not hold with that key");
  }
  if (!found.empty() && notes != nullptr) {
    notes->push_back(
        where + ": " + std::to_string(found.size()) + (found.size() == 1 ? " entry" : " entries") +
        " could not be verified, as the engine cannot build their keys (" + unbuilt + ")");
  }
}

// The maps of a table's long value columns: every page they list is a long value page, and
// in use.
void CheckLongValueMaps(const std::string& where, const TableLayout& layout, PageStore* pages,
                        uint32_t page_count, std::set<uint32_t>* in_use,
                        std::vector<std::string>* faults) {
  for (const LongValueMapsLayout& m : layout.long_value_maps) {
    const int pos = layout.PositionOfNumber(m.column_number);
    const std::string column =
        pos < 0 ? std::string("#").append(std::to_string(m.column_number))
                : layout.columns[pos].name;
    for (const RowPointer map_row : {m.usage_map, m.free_space_map}) {
      if (map_row.raw() == 0) continue;
      UsageMapEdit map;
      if (Status s = UsageMapEdit::Load(pages, map_row.raw(), &map); !s.ok()) {
        faults->push_back(where + ": the long value map of column " + column + ": " + s.message());
        continue;
      }
      for (uint32_t p : map.Pages()) {
        std::string bytes;
        if (p >= page_count || !pages->Read(p, &bytes).ok() || bytes[0] != kDataPageType ||
            GetU32(bytes, DataPage::kOwnerOffset) != kLongValueOwner) {
          faults->push_back(where + ": the long value map of column " + column + " lists page " +
                            std::to_string(p) + ", which is not a long value page");
          continue;
        }
        in_use->insert(p);
      }
    }
  }
}

// What a table's rows say its indexes must hold: per index, the entry each row should have,
// whether its key could not be built, and why the first such key was not.
struct ExpectedEntries {
  explicit ExpectedEntries(size_t indexes)
      : entries(indexes), unbuilt_rows(indexes), unbuilt(indexes) {}
  std::vector<std::vector<IndexEntry>> entries;
  std::vector<std::vector<bool>> unbuilt_rows;
  std::vector<std::string> unbuilt;
  uint32_t rows = 0;  // live rows found
};

// The bytes of the row at `p`:`slot` whose stored bytes are an overflow pointer: the row it
// points to, in *row. False, with the fault noted, when that row cannot be reached.
bool FollowOverflow(const std::string& where, PageStore* pages, uint32_t page_count, uint32_t p,
                    size_t slot, std::string* row, std::vector<std::string>* faults) {
  if (row->size() < 4) {
    faults->push_back(where + ": row " + RowText(p, slot) + ": overflow pointer cut short");
    return false;
  }
  const uint32_t target = GetU32(*row, 0);
  std::string tp;
  PageRow data;
  Status read = (target >> 8) < page_count ? pages->Read(target >> 8, &tp)
                                           : Status(ErrorCode::kCorrupt, "outside the file");
  if (read.ok()) read = RowAt(tp, target >> 8, target & 0xFF, &data);
  if (!read.ok()) {
    faults->push_back(where + ": row " + RowText(p, slot) + ": overflow row: " + read.message());
    return false;
  }
  *row = data.bytes;
  return true;
}

// The entry each index of `t` should hold for the row at `p`:`slot` with `values`.
void AddExpectedEntries(const WriteTable& t, const std::vector<Value>& values, uint32_t p,
                        size_t slot, ExpectedEntries* expected) {
  for (size_t k = 0; k < t.indexes.size(); ++k) {
    const WriteIndex& index = t.indexes[k];
    std::vector<Value> parts;
    bool all_null = true;
    for (int pos : index.positions) {
      parts.push_back(values[pos]);
      all_null = all_null && values[pos].is_null();
    }
    if (index.ignore_nulls && all_null) continue;
    IndexEntry e;
    e.page = p;
    e.slot = static_cast<uint8_t>(slot);
    auto key = EncodeIndexKey(index.key, parts);
    if (key.ok())
      e.key = *key;
    else if (expected->unbuilt[k].empty())
      expected->unbuilt[k] = key.status().message();
    expected->unbuilt_rows[k].push_back(!key.ok());
    expected->entries[k].push_back(std::move(e));
  }
}

// The rows in table order: every page the usage map lists must be a data page of the table
// (or a long value page), and every live row must decode. A read the save cannot make is an
// error of the whole check; every other fault is noted and the walk goes on.
Status CheckRows(const std::string& where, const WriteTable& t, const UsageMapEdit& map,
                 PageStore* pages, uint32_t page_count, std::set<uint32_t>* in_use,
                 ExpectedEntries* expected, std::vector<std::string>* faults) {
  for (uint32_t p : map.Pages()) {
    if (p >= page_count) {
      faults->push_back(where + ": usage map lists page " + std::to_string(p) +
                        ", past the end of the file");
      continue;
    }
    in_use->insert(p);
    std::string bytes;
    JET_RETURN_IF_ERROR(pages->Read(p, &bytes));
    const uint32_t owner = GetU32(bytes, DataPage::kOwnerOffset);
    if (bytes[0] != kDataPageType || (owner != t.definition_page && owner != kLongValueOwner)) {
      faults->push_back(where + ": usage map lists page " + std::to_string(p) +
                        ", which is not a data page of the table");
      continue;
    }
    if (owner == kLongValueOwner) continue;
    RowPage content;
    Status s = RowPage::DecodeFrom(bytes, p, &content);
    if (!s.ok()) {
      faults->push_back(where + ": " + s.message());
      continue;
    }
    for (size_t slot = 0; slot < content.rows.size(); ++slot) {
      const PageRow& r = content.rows[slot];
      if (r.deleted()) continue;
      std::string row = r.bytes;
      if (r.pointer() && !FollowOverflow(where, pages, page_count, p, slot, &row, faults)) {
        continue;
      }
      ++expected->rows;
      std::vector<Value> values;
      s = DecodeRowValues(t.shape, row, pages, &values);
      if (!s.ok()) {
        faults->push_back(where + ": row " + RowText(p, slot) + ": " + s.message());
        continue;
      }
      AddExpectedEntries(t, values, p, slot, expected);
    }
  }
  return Status::Ok();
}

// An index's pages, found from its root: each in the index's usage map (the root aside),
// and in use.
void CheckIndexPages(const std::string& iwhere, const WriteIndex& index, PageStore* pages,
                     uint32_t page_count, std::set<uint32_t>* in_use,
                     std::vector<std::string>* faults) {
  UsageMapEdit index_map;
  const bool have_map = UsageMapEdit::Load(pages, index.usage_map, &index_map).ok();
  std::vector<uint32_t> stack = {index.root};
  std::set<uint32_t> seen;
  while (!stack.empty() && seen.size() < 1000000) {
    const uint32_t p = stack.back();
    stack.pop_back();
    if (p == 0 || p >= page_count || !seen.insert(p).second) continue;
    in_use->insert(p);
    if (have_map && !index_map.Contains(p) && p != index.root) {
      faults->push_back(iwhere + ": page " + std::to_string(p) +
                        " is not in the index's usage map");
    }
    std::string bytes;
    if (!pages->Read(p, &bytes).ok()) continue;
    IndexPage ip;
    if (!IndexPage::DecodeFrom(bytes, p, &ip).ok() || ip.leaf) continue;
    for (const auto& e : ip.entries) stack.push_back(e.child);
    stack.push_back(ip.tail);
  }
}

// Index k of `t`: its tree's own rules, its entries against the rows', and its pages.
void CheckIndex(const std::string& where, const WriteTable& t, size_t k, PageStore* pages,
                uint32_t page_count, ExpectedEntries* expected, std::set<uint32_t>* in_use,
                std::vector<std::string>* faults, std::vector<std::string>* notes) {
  const WriteIndex& index = t.indexes[k];
  const std::string iwhere = where + ", index " + index.name;
  IndexTree tree(pages, index.root, t.definition_page, index.usage_map);
  std::vector<IndexEntry> walked;
  std::vector<std::string> tree_faults;
  Status s = tree.Walk(&walked, &tree_faults);
  if (!s.ok()) tree_faults.push_back(s.message());
  for (const auto& f : tree_faults) faults->push_back(iwhere + ": " + f);
  CompareIndexEntries(iwhere, std::move(expected->entries[k]), expected->unbuilt_rows[k],
                      expected->unbuilt[k], walked, faults, notes);
  CheckIndexPages(iwhere, index, pages, page_count, in_use, faults);
}

// One user table: its definition, long value maps, rows, row count and indexes. A table whose
// definition or usage map cannot be read gets that fault alone.
Status CheckTable(Pager& pager, const CatalogEntry& entry, PageStore* pages,
                  std::set<uint32_t>* in_use, std::vector<std::string>* faults,
                  std::vector<std::string>* notes) {
  const std::string where = "table " + entry.name;
  auto layout = TableLayout::Read(pager, entry.table_page(), entry.name);
  if (!layout.ok()) {
    faults->push_back(where + ": " + layout.status().message());
    return Status::Ok();
  }
  const WriteTable t = BuildWriteTable(**layout);
  in_use->insert(t.definition_page);
  CheckLongValueMaps(where, **layout, pages, pager.page_count(), in_use, faults);
  UsageMapEdit map;
  Status s = UsageMapEdit::Load(pages, t.usage_map, &map);
  if (!s.ok()) {
    faults->push_back(where + ": usage map: " + s.message());
    return Status::Ok();
  }
  ExpectedEntries expected(t.indexes.size());
  JET_RETURN_IF_ERROR(
      CheckRows(where, t, map, pages, pager.page_count(), in_use, &expected, faults));
  if (expected.rows != (*layout)->row_count && notes != nullptr) {
    notes->push_back(where + ": the definition counts " + std::to_string((*layout)->row_count) +
                     " rows, the table holds " + std::to_string(expected.rows) +
                     " (a stale count; the next save on the table makes it right)");
  }
  for (size_t k = 0; k < t.indexes.size(); ++k) {
    CheckIndex(where, t, k, pages, pager.page_count(), &expected, in_use, faults, notes);
  }
  return Status::Ok();
}

// No page in use may be marked free in the file's free page map.
void CheckFreePageMap(PageStore* pages, uint32_t page_count, const std::set<uint32_t>& in_use,
                      std::vector<std::string>* faults) {
  UsageMapEdit free_map;
  if (!UsageMapEdit::LoadFreePageMap(pages, page_count, &free_map).ok()) {
    faults->push_back("the free page map (page 1, row 0) cannot be read");
    return;
  }
  for (uint32_t p : free_map.Pages()) {
    if (in_use.count(p)) {
      faults->push_back("page " + std::to_string(p) +
                        " is in use but marked free in the free page map");
    }
  }
}

}  // namespace

Result<std::vector<std::string>> FileDatabase::Check(std::vector<std::string>* notes) {
  std::vector<std::string> faults;
  Result<const Catalog*> catalog = CurrentCatalog();
  if (!catalog.ok()) return catalog.status();
  // Properties first (they are read through a cursor on the catalog, which takes its own locks).
  for (const CatalogEntry& entry : (*catalog)->entries) {
    if (!entry.is_user_table()) continue;
    Result<std::shared_ptr<const TableProperties>> properties = PropertiesOf(entry);
    if (!properties.ok()) return properties.status();
    if (!(*properties)->damage.empty()) faults.push_back((*properties)->damage);
  }
  // The pages, read under the shared lock so that no save goes in meanwhile.
  Pager& pager = *pager_;
  JET_RETURN_IF_ERROR(pager.locks().LockPagesShared(std::chrono::seconds(10)));
  struct Unlock {
    Pager& p;
    ~Unlock() { p.locks().UnlockPages(); }
  } unlock{pager};
  Save pages(kPageSize, pager.page_count(), [&pager](uint32_t page, std::string* out) -> Status {
    Result<PageRef> ref = pager.Read(page);
    if (!ref.ok()) return ref.status();
    out->assign(reinterpret_cast<const char*>((*ref)->bytes), kPageSize);
    return Status::Ok();
  });
  std::set<uint32_t> in_use;  // every page some structure uses
  for (const CatalogEntry& entry : (*catalog)->entries) {
    if (!entry.is_user_table()) continue;
    JET_RETURN_IF_ERROR(CheckTable(pager, entry, &pages, &in_use, &faults, notes));
  }
  CheckFreePageMap(&pages, pager.page_count(), in_use, &faults);
  return faults;
}

}  // namespace jet
