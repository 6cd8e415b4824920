// TableWriter: the rows and indexes of one table changed inside one save.
//
// Table order (the order a scan visits rows: the table's pages in usage map order, the slots of
// each page in order) is insertion order, so:
// - a new row goes after the last live row: into a new slot on the last page holding a live
//   row, or onto a page after it (one the table already owns and left empty, or a new one);
//   space in front of a live row is never filled;
// - an update keeps the row in its slot; when the row no longer fits its page, the slot keeps
//   a pointer to the row's data on another page (an overflow row), so the row's place in table
//   order and its RowId stay;
// - a delete marks the slot deleted; the space is reused only behind the last live row.
// Every index of the table is updated; a key already held by a unique index refuses the write,
// naming the index and the value, before anything is changed. The definition's count of each
// index's distinct keys follows the entries the engine adds and removes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "format/index_key.h"
#include "format/row_encoder.h"
#include "format/row_page.h"
#include "jet/database.h"
#include "write/index_tree.h"
#include "write/page_allocator.h"
#include "write/save.h"

namespace jet {

// One real index as writes need it.
struct WriteIndex {
  std::string name;            // the logical index name(s), for messages
  std::vector<KeyColumn> key;  // the key columns
  std::vector<int> positions;  // their positions in WriteTable::columns
  uint32_t root = 0;           // first page of the tree
  uint32_t usage_map = 0;      // row of its page usage map
  bool unique = false;
  bool ignore_nulls = false;
};

// One table as writes need it.
struct WriteTable {
  std::string name;
  uint32_t definition_page = 0;
  uint32_t usage_map = 0;          // pages of the table
  uint32_t free_space_map = 0;     // its pages with free space
  std::vector<ColumnDef> columns;  // in column order
  RowShape shape;                  // shape.columns parallel to columns
  // Per column: the map of its long value pages, and of those with free space (0: none).
  std::vector<uint32_t> long_value_maps;
  std::vector<uint32_t> long_value_free_maps;
  std::vector<WriteIndex> indexes;
  std::string read_only_reason;  // set: the table may not be written, and why
};

class TableWriter {
 public:
  TableWriter(Save* save, FileAllocator* allocator, const WriteTable& table)
      : save_(save),
        allocator_(allocator),
        table_(table),
        distinct_delta_(table.indexes.size(), 0),
        keys_held_(table.indexes.size()),
        view_caches_(table.indexes.size()) {}

  Result<RowId> Insert(const NamedValues& values);
  Status Update(RowId row, const NamedValues& changes);
  Status Delete(RowId row);
  // Every row goes; each index is left as an empty root page.
  Status DeleteAll();
  // Brings the table's free space map up to date with the pages written; once, at the end.
  Status Finish();
  // Index views kept from an earlier save to start from, and handed back at the end for the
  // next one (see IndexViewCache: a view is used again only while its page's bytes are the
  // same, whatever the save, table or index). Large caches are not handed back. TakeViews once
  // the save is made and before it goes: the pages it wrote stay open, read from copies.
  using IndexViews = std::vector<std::unique_ptr<IndexViewCache>>;
  void StartFromViews(IndexViews views);
  IndexViews TakeViews();
  // Makes the definition's row count the number of rows the table holds. The product itself
  // leaves a stale count at times, and every save adjusts the count only by its own rows: a
  // handle recounts once, at its first save on a table.
  Status CountRowsAfresh();

 private:
  struct Located {
    std::string slot_page;  // the page of the row's slot
    uint16_t flags = 0;
    RowId data;         // where its bytes are (the slot itself, or an overflow target)
    std::string bytes;  // the row
  };

  Status Writable() const;
  Result<std::vector<Value>> Convert(const NamedValues& values, std::vector<Value> base,
                                     std::vector<bool>* changed);
  Status FillAutonumber(std::vector<Value>* values, const std::vector<bool>& given);
  Result<std::optional<std::string>> IndexKey(const WriteIndex& index,
                                              const std::vector<Value>& values);
  // The keys of `values` for every index (only those `touched` marks, when given: the others
  // get none), refused when a unique index holds one already for another row than `self`.
  Status CheckUnique(const std::vector<Value>& values, const std::optional<RowId>& self,
                     std::vector<std::optional<std::string>>* keys,
                     const std::vector<bool>* touched = nullptr);
  Result<std::string> Encode(const std::vector<Value>& values);
  Status Locate(RowId row, Located* out);
  // Puts `bytes` after the last live row; `flags` for an overflow target.
  Result<RowId> Place(const std::string& bytes, uint16_t flags);
  // Place's steps. The table's pages from the last with a live row on, into pages_ (once per
  // save, as inserts keep them).
  Status LoadPlacePages();
  // A live row onto the bytes this save last wrote for page i, which tail_ holds decoded,
  // without encoding the page again; false where it does not fit.
  bool PlaceOnTail(int i, const std::string& bytes, RowId* placed);
  // The row onto page i's bytes `raw` as read, packed rows and all, without decoding them;
  // *done false where the page is not packed or the row does not fit.
  Status PlacePacked(int i, const std::string& raw, const std::string& bytes, uint16_t flags,
                     RowId* placed, bool* done);
  // The row onto page i decoded in *content, packed first where it does not fit as it is;
  // *done false where it does not fit even then. `last_live` as Place found it.
  Status PlaceDecoded(int i, int last_live, RowPage* content, const std::string& bytes,
                      uint16_t flags, RowId* placed, bool* done);
  // The row on a page of its own, after every page that holds a live row.
  Result<RowId> PlaceOnNewPage(int last_live, const std::string& bytes, uint16_t flags);
  Result<std::vector<uint32_t>> TablePages();
  Result<bool> HasLiveRow(uint32_t page, std::string* bytes);
  Status CollectOverflowTargets();
  // Packs a page's rows, dropping the bytes of deleted rows no pointer refers to.
  Status Compact(uint32_t page, RowPage* content);
  // Marks a row's slot deleted; a slot past the page's last is left alone when `may_be_missing`.
  Status MarkDeleted(RowId row, bool may_be_missing);
  // An update's new bytes for the row at `at` (its slot page is in *page), by decoding the page:
  // in place when they fit, else moved behind the last live row with the slot pointing there.
  Status RewriteRow(RowId row, const Located& at, const std::string& bytes, std::string* page);
  Status WriteDataPage(uint32_t page, const RowPage& content);
  // The same for a page already encoded.
  Status WriteDataBytes(uint32_t page, std::string bytes);
  Status FreeLongValues(const std::string& row);
  Status AdjustDefinition(int row_delta, std::optional<int64_t> autonumber_used);
  Status RemoveFromIndexes(RowId row, const std::vector<Value>& values);
  // Takes the row's entry out of `index`: by `key` (the key of its stored values), or, when
  // that key cannot be built or finds no entry, by the row the entry points to.
  Status RemoveEntry(size_t index, RowId row, const Result<std::optional<std::string>>& key);
  // Puts the row's entry with `key` into index number `index`.
  Status AddEntry(size_t index, RowId row, const std::string& key);
  // Whether index number `index` holds an entry with `key`.
  Result<bool> HasKey(size_t index, const std::string& key);
  std::string Describe(const WriteIndex& index, const std::vector<Value>& values) const;

  // Forgets what consecutive inserts remember of the table's pages.
  void ForgetPages();

  Save* save_;
  FileAllocator* allocator_;
  const WriteTable& table_;
  std::optional<std::set<uint32_t>> overflow_targets_;  // rows (page << 8 | slot) pointed to
  // Remembered between inserts of one save (only inserts change the pages meanwhile): the
  // table's pages from the last holding a live row on (all of them when none does), the
  // position among them of that page (-1: none), and the page last written with a new row.
  std::optional<std::vector<uint32_t>> pages_;
  int last_live_ = -1;
  std::optional<std::pair<uint32_t, RowPage>> tail_;
  std::map<uint32_t, size_t> free_space_;  // pages written: their free bytes
  // Per index: how its count of distinct keys (kept in the definition) changes with the
  // current write; AdjustDefinition writes it.
  std::vector<int64_t> distinct_delta_;
  // For each index, keys this save knows the index holds (at most kMostKeysHeld of them).
  static constexpr size_t kMostKeysHeld = 1 << 16;
  std::vector<std::unordered_set<std::string>> keys_held_;
  // For each place in a row's named values, the column it named in the last row converted.
  std::vector<int> name_hints_;
  // Room Insert and IndexKey use again from row to row: the row's values, which of them the
  // write named, the keys of the row and the values of one key.
  std::vector<Value> row_;
  std::vector<bool> given_;
  std::vector<std::optional<std::string>> keys_;
  std::vector<Value> key_parts_;
  // For each index, the pages its last in-place edit went through (made at its first edit).
  std::vector<std::unique_ptr<IndexViewCache>> view_caches_;
  IndexViewCache* ViewCache(size_t k);
};

}  // namespace jet
