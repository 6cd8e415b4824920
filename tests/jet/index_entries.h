// Test helper: every index entry of a file's user tables, with the row it points to and the
// key the engine builds for that row, read with the engine's own structures.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "format/data_page.h"
#include "format/row_page.h"
#include "read/catalog.h"
#include "read/pager.h"
#include "read/table_definition.h"
#include "util/coding.h"
#include "write/index_tree.h"
#include "write/row_decoder.h"
#include "write/save.h"
#include "write/usage_map_edit.h"
#include "write/writable_table.h"

namespace jet_test {

// Joins what each index stores to what the table's rows hold, so that a caller can compare the
// stored key with the built one. For one table, the live rows are first decoded from the pages in
// its usage map into a lookup by page and slot. Then each index tree is walked and its entries are
// matched against that lookup. An entry with no matching row is still returned, with values empty
// and built left as an empty string rather than an error, so look at values before trusting built.
// Failing to open the file or read its catalog ends the walk; a table that cannot be read is
// passed over.
struct WalkedEntry {
  std::string table;
  std::string index;
  std::string directions;          // "+" or "-" for each key column
  jet::IndexEntry stored;          // as the index holds it
  std::vector<jet::Value> values;  // the key columns of the row it points to (empty: no row)
  jet::Result<std::string> built = std::string();  // the key the engine builds for that row
};

// In index order, index after index, table after table; a line in *faults for anything that
// cannot be read.
inline std::vector<WalkedEntry> WalkIndexEntries(const std::string& path,
                                                 std::vector<std::string>* faults) {
  using namespace jet;
  std::vector<WalkedEntry> out;
  auto opened = Pager::Open(path, OpenMode::kReadOnly);
  if (!opened.ok()) {
    faults->push_back(opened.status().message());
    return out;
  }
  std::shared_ptr<Pager> pager(std::move(*opened));
  auto catalog = Catalog::Read(pager);
  if (!catalog.ok()) {
    faults->push_back(catalog.status().message());
    return out;
  }
  // Serves here as the page source for the usage map, rows and trees. The callback holds pager by
  // reference, so pager must be declared before it and outlive it.
  Save pages(kPageSize, pager->page_count(), [&](uint32_t n, std::string* bytes) -> Status {
    auto ref = pager->Read(n);
    if (!ref.ok()) return ref.status();
    bytes->assign(reinterpret_cast<const char*>((*ref)->bytes), kPageSize);
    return Status::Ok();
  });
  for (const CatalogEntry& entry : catalog->entries) {
    if (!entry.is_user_table()) continue;
    auto layout = TableLayout::Read(*pager, entry.table_page(), entry.name);
    if (!layout.ok()) {
      faults->push_back(entry.name + ": " + layout.status().message());
      continue;
    }
    const WriteTable t = BuildWriteTable(**layout);
    UsageMapEdit map;
    if (Status s = UsageMapEdit::Load(&pages, t.usage_map, &map); !s.ok()) {
      faults->push_back(entry.name + ": " + s.message());
      continue;
    }
    std::map<std::pair<uint32_t, uint32_t>, std::vector<Value>> rows;
    for (uint32_t p : map.Pages()) {
      std::string bytes;
      if (!pages.Read(p, &bytes).ok() || bytes[0] != kDataPageType) continue;
      RowPage content;
      if (!RowPage::DecodeFrom(bytes, p, &content).ok()) continue;
      for (size_t slot = 0; slot < content.rows.size(); ++slot) {
        const PageRow& r = content.rows[slot];
        if (r.deleted()) continue;
        std::string row = r.bytes;
        if (r.pointer()) {
          // The first four bytes are a little-endian row address: the slot in the low byte, the
          // page in the upper three. Bytes 05 34 12 00 give 0x00123405, so page 0x1234, slot 5.
          const uint32_t target = static_cast<uint8_t>(row[0]) | static_cast<uint8_t>(row[1]) << 8 |
                                  static_cast<uint8_t>(row[2]) << 16 |
                                  static_cast<uint32_t>(static_cast<uint8_t>(row[3])) << 24;
          std::string target_page;
          PageRow data;
          if (!pages.Read(target >> 8, &target_page).ok() ||
              !RowAt(target_page, target >> 8, target & 0xFF, &data).ok()) {
            faults->push_back(entry.name + ": overflow row cannot be read");
            continue;
          }
          row = data.bytes;
        }
        std::vector<Value> values;
        if (Status s = DecodeRowValues(t.shape, row, &pages, &values); !s.ok()) {
          faults->push_back(entry.name + ": " + s.message());
          continue;
        }
        // Filed under the slot where the row was met, even when its data came from an overflow
        // page, because the lookup below uses the page and slot an index entry carries.
        rows[{p, static_cast<uint32_t>(slot)}] = std::move(values);
      }
    }
    for (const WriteIndex& index : t.indexes) {
      IndexTree tree(&pages, index.root, t.definition_page, index.usage_map);
      std::vector<IndexEntry> walked;
      if (Status s = tree.Walk(&walked, faults); !s.ok()) faults->push_back(s.message());
      for (const IndexEntry& e : walked) {
        WalkedEntry w;
        w.table = entry.name;
        w.index = index.name;
        // An index ascending on its first column and descending on its second gives "+-".
        for (const KeyColumn& k : index.key) w.directions += k.ascending ? "+" : "-";
        w.stored = e;
        auto row = rows.find({e.page, e.slot});
        if (row != rows.end()) {
          // Values are taken in the order of the index's positions, not the table's, so that they
          // line up with index.key when the key is built.
          for (int pos : index.positions) w.values.push_back(row->second[pos]);
          w.built = EncodeIndexKey(index.key, w.values);
        }
        out.push_back(std::move(w));
      }
    }
  }
  return out;
}

}  // namespace jet_test
