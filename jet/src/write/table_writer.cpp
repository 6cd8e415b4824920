// Row writes of one table; see table_writer.h for the rules of table order.
#include "write/table_writer.h"

#include <algorithm>

#include "format/row_page.h"
#include "format/table_def_page.h"
#include "util/coding.h"
#include "write/column_rules.h"
#include "write/index_tree.h"
#include "write/long_value_store.h"
#include "write/row_decoder.h"
#include "write/usage_map_edit.h"
#include "write/value_convert.h"

namespace jet {

namespace {

// A page keeps its bit in the free space map while it can take a small row.
constexpr size_t kFreeSpaceWorthNoting = 64;
// Slot numbers are one byte in row pointers and index entries.
constexpr size_t kMaxSlots = 255;
// A page already holding rows takes a new one only if this much room stays free afterwards,
// so that its rows can grow in place when updated (a row that no longer fits its page must
// move to an overflow row, which some readers show out of table order).
constexpr size_t kUpdateSlack = 256;

std::string Pointer(RowId id) {
  std::string p(4, '\0');
  PutU32(p, 0, id.page << 8 | id.slot);
  return p;
}

// The live slots of a data page (none marked deleted), counted up to `enough`.
uint32_t LiveSlots(const std::string& page, uint32_t enough) {
  const uint16_t count = GetU16(page, DataPage::kRowCountOffset);
  uint32_t live = 0;
  for (uint16_t s = 0; s < count && live < enough && kDataPageHeader + 2u * s + 1 < page.size();
       ++s) {
    const uint16_t word = GetU16(page, kDataPageHeader + 2u * s);
    if (!(word & kSlotDeleted)) ++live;
  }
  return live;
}
constexpr uint32_t kAutonumberOffset = 0x14;
// The real indexes' counters follow the definition's header, 12 bytes each; the second word
// counts the index's distinct keys. The product keeps it as a statistic (its own files show
// counts that lag behind their entries); the engine moves it with each entry it adds or takes.
constexpr size_t kIndexCountersOffset = 0x3F;
constexpr size_t kIndexCounterSize = 12;
constexpr size_t kDistinctCountAt = 4;
size_t DistinctCountOffset(size_t index) {
  return kIndexCountersOffset + kIndexCounterSize * index + kDistinctCountAt;
}

}  // namespace

Status TableWriter::Writable() const {
  if (!table_.read_only_reason.empty()) {
    return Status(ErrorCode::kReadOnly,
                  "table " + table_.name + " cannot be written: " + table_.read_only_reason);
  }
  return Status::Ok();
}

std::string TableWriter::Describe(const WriteIndex& index, const std::vector<Value>& values) const {
  std::string out = "index " + index.name + " already holds ";
  for (size_t i = 0; i < index.positions.size(); ++i) {
    if (i > 0) out += ", ";
    const int pos = index.positions[i];
    out += table_.columns[pos].name;
    out += " = ";
    out += ValueInMessage(values[pos]);
  }
  return out + "; the row is not written";
}

Result<std::vector<Value>> TableWriter::Convert(const NamedValues& values, std::vector<Value> base,
                                                std::vector<bool>* changed) {
  changed->assign(table_.columns.size(), false);
  if (name_hints_.size() < values.size()) name_hints_.resize(values.size(), -1);
  for (size_t k = 0; k < values.size(); ++k) {
    const std::string& name = values[k].first;
    const Value& value = values[k].second;
    // The column the k-th value named in the last row, spelt exactly so: rows of a bulk write
    // name their columns alike.
    const int hint = name_hints_[k];
    const int pos = hint >= 0 && table_.columns[hint].name == name ? hint : [&] {
      for (size_t i = 0; i < table_.columns.size(); ++i) {
        const auto& n = table_.columns[i].name;
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) ==
                     std::tolower(static_cast<unsigned char>(b));
            }))
          return static_cast<int>(i);
      }
      return -1;
    }();
    name_hints_[k] = pos;
    if (pos < 0) {
      return Status(ErrorCode::kNotFound, "table " + table_.name + " has no column " + name);
    }
    (*changed)[pos] = true;
    if (TakenAsIs(table_.columns[pos], value)) {
      base[pos] = Value::Int(value.int_value());
      continue;
    }
    auto converted = ConvertForColumn(table_.columns[pos], value);
    if (!converted.ok()) return converted.status();
    base[pos] = std::move(*converted);
  }
  return base;
}

Status TableWriter::FillAutonumber(std::vector<Value>* values, const std::vector<bool>& given) {
  std::string definition;
  for (size_t i = 0; i < table_.columns.size(); ++i) {
    const ColumnDef& c = table_.columns[i];
    if (!c.autonumber || (given[i] && !(*values)[i].is_null())) continue;
    if (definition.empty()) JET_RETURN_IF_ERROR(save_->Read(table_.definition_page, &definition));
    // The definition keeps the last number given out.
    const int64_t next = static_cast<int64_t>(GetU32(definition, kAutonumberOffset)) + 1;
    if (next > 2147483647LL) {
      return Status(ErrorCode::kInvalidValue, "column " + c.name + ": the autonumbers are used up");
    }
    (*values)[i] = Value::Int(next);
  }
  return Status::Ok();
}

Result<std::optional<std::string>> TableWriter::IndexKey(const WriteIndex& index,
                                                         const std::vector<Value>& values) {
  std::vector<Value>& parts = key_parts_;
  parts.clear();
  bool all_null = true;
  for (int pos : index.positions) {
    parts.push_back(values[pos]);
    all_null = all_null && values[pos].is_null();
  }
  if (index.ignore_nulls && all_null) return std::optional<std::string>();
  auto key = EncodeIndexKey(index.key, parts);
  if (!key.ok()) return key.status();
  return std::optional<std::string>(std::move(*key));
}

Status TableWriter::CheckUnique(const std::vector<Value>& values, const std::optional<RowId>& self,
                                std::vector<std::optional<std::string>>* keys,
                                const std::vector<bool>* touched) {
  keys->clear();
  for (size_t k = 0; k < table_.indexes.size(); ++k) {
    const WriteIndex& index = table_.indexes[k];
    if (touched != nullptr && !(*touched)[k]) {
      keys->push_back(std::nullopt);
      continue;
    }
    auto key = IndexKey(index, values);
    if (!key.ok()) {
      if (key.status().code() != ErrorCode::kUnsupported) return key.status();
      return Status(ErrorCode::kUnsupported,
                    key.status().message() +
                        (self ? "; the row is not changed" : "; the row is not written"));
    }
    keys->push_back(*key);
    if (!index.unique || !key->has_value()) continue;
    bool any_null = false;
    for (int pos : index.positions) any_null = any_null || values[pos].is_null();
    if (any_null) continue;  // nulls never collide in a unique index
    IndexTree tree(save_, index.root, table_.definition_page, index.usage_map);
    const uint32_t except = self ? (self->page << 8 | self->slot) : ~0u;
    auto found = tree.FindKey(**key, except);
    if (!found.ok()) return found.status();
    if (*found)
      return Status(ErrorCode::kConstraint,
                    "table " + table_.name + ": " + Describe(index, values));
  }
  return Status::Ok();
}

Result<std::string> TableWriter::Encode(const std::vector<Value>& values) {
  return EncodeRow(
      table_.shape, values,
      [&](const RowColumn& column, const std::string& bytes, size_t room) -> Result<std::string> {
        size_t pos = 0;
        while (pos < table_.shape.columns.size() && &table_.shape.columns[pos] != &column) ++pos;
        const uint32_t map = pos < table_.long_value_maps.size() ? table_.long_value_maps[pos] : 0;
        return WriteLongValue(save_, bytes, room, map);
      });
}

Result<std::vector<uint32_t>> TableWriter::TablePages() {
  UsageMapEdit map;
  JET_RETURN_IF_ERROR(UsageMapEdit::Load(save_, table_.usage_map, &map));
  return map.Pages();
}

Result<bool> TableWriter::HasLiveRow(uint32_t page, std::string* bytes) {
  JET_RETURN_IF_ERROR(save_->Read(page, bytes));
  if (static_cast<uint8_t>((*bytes)[0]) != kDataPageType ||
      GetU32(*bytes, DataPage::kOwnerOffset) != table_.definition_page) {
    return false;
  }
  return LiveSlots(*bytes, 1) > 0;
}

Status TableWriter::CountRowsAfresh() {
  auto pages = TablePages();
  if (!pages.ok()) return pages.status();
  uint32_t rows = 0;
  std::string bytes;
  for (uint32_t p : *pages) {
    JET_RETURN_IF_ERROR(save_->Read(p, &bytes));
    if (static_cast<uint8_t>(bytes[0]) != kDataPageType ||
        GetU32(bytes, DataPage::kOwnerOffset) != table_.definition_page) {
      continue;  // a long value page
    }
    // Every live slot is one row: the target of an overflow pointer is marked deleted.
    rows += LiveSlots(bytes, 0xFFFF);
  }
  std::string page;
  JET_RETURN_IF_ERROR(save_->Read(table_.definition_page, &page));
  if (GetU32(page, TableDefPage::kRowCountOffset) == rows) return Status::Ok();
  PutU32(page, TableDefPage::kRowCountOffset, rows);
  return save_->Write(table_.definition_page, page);
}

Status TableWriter::CollectOverflowTargets() {
  if (overflow_targets_) return Status::Ok();
  std::set<uint32_t> targets;
  auto pages = TablePages();
  if (!pages.ok()) return pages.status();
  for (uint32_t p : *pages) {
    std::string bytes;
    JET_RETURN_IF_ERROR(save_->Read(p, &bytes));
    if (static_cast<uint8_t>(bytes[0]) != kDataPageType ||
        GetU32(bytes, DataPage::kOwnerOffset) != table_.definition_page)
      continue;
    RowPage content;
    JET_RETURN_IF_ERROR(RowPage::DecodeFrom(bytes, p, &content));
    for (const auto& r : content.rows) {
      if (r.pointer() && !r.deleted() && r.bytes.size() >= 4) targets.insert(GetU32(r.bytes, 0));
    }
  }
  overflow_targets_ = std::move(targets);
  return Status::Ok();
}

Status TableWriter::Compact(uint32_t page, RowPage* content) {
  // Only deleted rows give room back; a page without one needs no look at the whole table.
  bool any_deleted = false;
  for (const auto& r : content->rows) any_deleted = any_deleted || r.deleted();
  if (!any_deleted) return Status::Ok();
  JET_RETURN_IF_ERROR(CollectOverflowTargets());
  for (size_t s = 0; s < content->rows.size(); ++s) {
    auto& r = content->rows[s];
    if (r.deleted() && !overflow_targets_->count(page << 8 | static_cast<uint32_t>(s)))
      r.bytes.clear();
  }
  // Deleted slots after the last row in use are dropped: nothing refers to them.
  while (!content->rows.empty()) {
    const size_t s = content->rows.size() - 1;
    const auto& r = content->rows[s];
    if (!r.deleted() || overflow_targets_->count(page << 8 | static_cast<uint32_t>(s))) break;
    content->rows.pop_back();
  }
  return Status::Ok();
}

Status TableWriter::WriteDataPage(uint32_t page, const RowPage& content) {
  const std::string bytes = content.EncodeTo(save_->page_size());
  JET_RETURN_IF_ERROR(save_->Write(page, bytes));
  free_space_[page] = GetU16(bytes, DataPage::kFreeSpaceOffset);
  if (tail_ && tail_->first == page) tail_->second = content;
  return Status::Ok();
}

Status TableWriter::WriteDataBytes(uint32_t page, std::string bytes) {
  const size_t free_space = bytes.size() < 4 ? 0 : GetU16(bytes, DataPage::kFreeSpaceOffset);
  JET_RETURN_IF_ERROR(save_->WriteTaking(page, &bytes));
  free_space_[page] = free_space;
  if (tail_ && tail_->first == page) tail_.reset();
  return Status::Ok();
}

Status TableWriter::Finish() {
  if (table_.free_space_map == 0 || free_space_.empty()) return Status::Ok();
  UsageMapEdit map;
  JET_RETURN_IF_ERROR(UsageMapEdit::Load(save_, table_.free_space_map, &map));
  for (const auto& [page, free_space] : free_space_) {
    // A page the map cannot record is left out of it.
    auto set = map.Set(save_, page, free_space >= kFreeSpaceWorthNoting,
                       [&]() { return save_->Allocate(0); });
    if (!set.ok()) return set.status();
  }
  free_space_.clear();
  return Status::Ok();
}

void TableWriter::ForgetPages() {
  pages_.reset();
  last_live_ = -1;
  tail_.reset();
}

Status TableWriter::LoadPlacePages() {
  // The new row goes on the last page holding a live row or after it: the table's pages are
  // walked from the end to that page, and only those from it on are kept (all of them when
  // no page holds a live row).
  UsageMapEdit map;
  JET_RETURN_IF_ERROR(UsageMapEdit::Load(save_, table_.usage_map, &map));
  std::vector<uint32_t> walked;  // descending
  last_live_ = -1;
  for (auto p = map.Before(UINT64_MAX); p; p = map.Before(*p)) {
    walked.push_back(*p);
    std::string page;
    auto live = HasLiveRow(*p, &page);
    if (!live.ok()) return live.status();
    if (*live) {
      last_live_ = 0;
      break;
    }
  }
  pages_.emplace(walked.rbegin(), walked.rend());
  return Status::Ok();
}

bool TableWriter::PlaceOnTail(int i, const std::string& bytes, RowId* placed) {
  // The row onto the bytes this save last wrote for the page, where it fits: what encoding
  // the page again would give (they are its rows packed, see ReadPacked), without doing so.
  const uint32_t number = tail_->first;
  std::string* raw = save_->ChangedPage(number);
  RowPage& cached = tail_->second;
  const size_t count = cached.rows.size();
  if (raw == nullptr || raw->size() != save_->page_size() ||
      GetU16(*raw, DataPage::kRowCountOffset) != count) {
    return false;
  }
  const size_t free = GetU16(*raw, DataPage::kFreeSpaceOffset);
  const size_t used = save_->page_size() - kDataPageHeader - free;  // slots and rows
  const size_t needed =
      kDataPageHeader + used + 2 + bytes.size() + (used > 2 * count ? kUpdateSlack : 0);
  if (count >= kMaxSlots || needed > save_->page_size()) return false;
  PackedRows packed;
  packed.count = static_cast<uint16_t>(count);
  packed.low = kDataPageHeader + 2 * count + free;
  AddRowInPlace(raw, packed, 0, bytes);
  cached.rows.push_back(PageRow{0, bytes});
  free_space_[number] = GetU16(*raw, DataPage::kFreeSpaceOffset);
  last_live_ = i;
  *placed = RowId{number, static_cast<uint16_t>(count)};
  return true;
}

Status TableWriter::PlacePacked(int i, const std::string& raw, const std::string& bytes,
                                uint16_t flags, RowId* placed, bool* done) {
  // The common case, the row fitting the last page with a live row, without decoding it.
  *done = false;
  PackedRows packed;
  if (raw.size() != save_->page_size() || !ReadPacked(raw, &packed)) return Status::Ok();
  const size_t row_bytes = raw.size() - packed.low;
  const size_t needed = kDataPageHeader + 2u * (packed.count + 1u) + row_bytes + bytes.size() +
                        (row_bytes > 0 ? kUpdateSlack : 0);
  if (packed.count >= kMaxSlots || needed > save_->page_size()) return Status::Ok();
  const uint32_t number = (*pages_)[i];
  if (flags == 0) {
    last_live_ = i;
    tail_.reset();
  }
  JET_RETURN_IF_ERROR(WriteDataBytes(number, WithRowAdded(raw, packed, flags, bytes)));
  *placed = RowId{number, packed.count};
  *done = true;
  return Status::Ok();
}

Status TableWriter::PlaceDecoded(int i, int last_live, RowPage* content, const std::string& bytes,
                                 uint16_t flags, RowId* placed, bool* done) {
  // The page decoded: the row is added where it fits, after the page is packed (once) if it
  // does not fit as it is. A page past the last live one holds only deleted rows, so it is
  // packed first.
  *done = false;
  const uint32_t number = (*pages_)[i];
  bool compacted = false;
  if (i > last_live) {
    JET_RETURN_IF_ERROR(Compact(number, content));  // only deleted rows lie here
    compacted = true;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (content->rows.size() < kMaxSlots) {
      bool holds_rows = false;
      for (const auto& r : content->rows) holds_rows = holds_rows || !r.bytes.empty();
      content->rows.push_back(PageRow{flags, bytes});
      const size_t needed =
          kDataPageHeader + content->UsedBytes() + (holds_rows ? kUpdateSlack : 0);
      if (needed <= save_->page_size()) {
        *placed = RowId{number, static_cast<uint16_t>(content->rows.size() - 1)};
        if (flags == 0) {
          last_live_ = i;
          tail_.reset();  // replaced below, without a copy
        }
        JET_RETURN_IF_ERROR(WriteDataPage(number, *content));
        if (flags == 0) tail_.emplace(number, std::move(*content));
        *done = true;
        return Status::Ok();
      }
      content->rows.pop_back();
    }
    if (compacted) break;
    JET_RETURN_IF_ERROR(Compact(number, content));
    compacted = true;
  }
  return Status::Ok();
}

Result<RowId> TableWriter::PlaceOnNewPage(int last_live, const std::string& bytes, uint16_t flags) {
  // A new page, after every page that holds a live row.
  allocator_->set_floor(last_live >= 0 ? (*pages_)[last_live] : 0);
  auto number = save_->Allocate(table_.usage_map);
  allocator_->set_floor(0);
  if (!number.ok()) return number.status();
  RowPage content;
  content.owner = table_.definition_page;
  content.rows.push_back(PageRow{flags, bytes});
  auto at = std::lower_bound(pages_->begin(), pages_->end(), *number);
  const int position = static_cast<int>(at - pages_->begin());
  pages_->insert(at, *number);
  if (flags != 0) ForgetPages();
  JET_RETURN_IF_ERROR(WriteDataPage(*number, content));
  if (flags == 0) {
    last_live_ = position;
    tail_.emplace(*number, std::move(content));
  }
  return RowId{*number, 0};
}

Result<RowId> TableWriter::Place(const std::string& bytes, uint16_t flags) {
  if (!pages_) JET_RETURN_IF_ERROR(LoadPlacePages());
  const std::vector<uint32_t>* pages = &*pages_;
  const int last_live = last_live_;
  // From the last page with a live row on, the first that takes the row: the page this save
  // last wrote a row to, the last live page as its bytes are, or any of them decoded.
  for (int i = std::max(last_live, 0); i < static_cast<int>(pages->size()); ++i) {
    const uint32_t number = (*pages)[i];
    RowId placed;
    const bool on_tail = tail_ && tail_->first == number;
    if (on_tail && flags == 0 && PlaceOnTail(i, bytes, &placed)) return placed;
    RowPage content;
    if (on_tail) {
      content = std::move(tail_->second);
      tail_.reset();  // a cache of the page: from here on the page is read back if need be
    } else {
      std::string raw;
      JET_RETURN_IF_ERROR(save_->Read(number, &raw));
      if (static_cast<uint8_t>(raw[0]) != kDataPageType ||
          GetU32(raw, DataPage::kOwnerOffset) != table_.definition_page)
        continue;
      bool done = false;
      if (i == last_live) {
        JET_RETURN_IF_ERROR(PlacePacked(i, raw, bytes, flags, &placed, &done));
        if (done) return placed;
      }
      JET_RETURN_IF_ERROR(RowPage::DecodeFrom(raw, number, &content));
    }
    bool done = false;
    JET_RETURN_IF_ERROR(PlaceDecoded(i, last_live, &content, bytes, flags, &placed, &done));
    if (done) return placed;
  }
  return PlaceOnNewPage(last_live, bytes, flags);
}

Status TableWriter::Locate(RowId row, Located* out) {
  const std::string missing = "table " + table_.name + " has no row " + std::to_string(row.page) +
                              ":" + std::to_string(row.slot);
  if (row.page == 0 || row.page >= save_->page_count())
    return Status(ErrorCode::kNotFound, missing);
  JET_RETURN_IF_ERROR(save_->Read(row.page, &out->slot_page));
  const std::string& page = out->slot_page;
  if (static_cast<uint8_t>(page[0]) != kDataPageType ||
      GetU32(page, DataPage::kOwnerOffset) != table_.definition_page) {
    return Status(ErrorCode::kNotFound, missing);
  }
  const uint16_t count = GetU16(page, DataPage::kRowCountOffset);
  if (row.slot >= count) return Status(ErrorCode::kNotFound, missing);
  PageRow slot;
  JET_RETURN_IF_ERROR(RowAt(page, row.page, row.slot, &slot));
  if (slot.deleted()) return Status(ErrorCode::kNotFound, missing + " (it was deleted)");
  out->flags = slot.flags;
  out->data = row;
  out->bytes = slot.bytes;
  if (slot.pointer()) {
    if (slot.bytes.size() < 4)
      return Status(ErrorCode::kCorrupt, missing + ": overflow pointer cut short");
    const uint32_t target = GetU32(slot.bytes, 0);
    out->data = RowId{target >> 8, static_cast<uint16_t>(target & 0xFF)};
    if (out->data.page == 0 || out->data.page >= save_->page_count()) {
      return Status(ErrorCode::kCorrupt, missing + ": overflow pointer outside the file");
    }
    std::string target_page;
    JET_RETURN_IF_ERROR(save_->Read(out->data.page, &target_page));
    PageRow data;
    JET_RETURN_IF_ERROR(RowAt(target_page, out->data.page, out->data.slot, &data));
    out->bytes = data.bytes;
  }
  return Status::Ok();
}

Status TableWriter::FreeLongValues(const std::string& row) {
  for (size_t i = 0; i < table_.shape.columns.size(); ++i) {
    const RowColumn& c = table_.shape.columns[i];
    if (c.type != ColumnType::kMemo && c.type != ColumnType::kOle) continue;
    auto field = LongValueField(table_.shape, c, row);
    if (!field.ok()) return field.status();
    const uint32_t map = i < table_.long_value_maps.size() ? table_.long_value_maps[i] : 0;
    const uint32_t free_map =
        i < table_.long_value_free_maps.size() ? table_.long_value_free_maps[i] : 0;
    JET_RETURN_IF_ERROR(FreeLongValue(save_, *field, map, free_map));
  }
  return Status::Ok();
}

void TableWriter::StartFromViews(IndexViews views) {
  views.resize(table_.indexes.size());
  view_caches_ = std::move(views);
}

TableWriter::IndexViews TableWriter::TakeViews() {
  // A bulk insert's caches are dropped: their pages are what a later single save rarely comes
  // back to, and they hold megabytes. Up to this many pages (about 1.6 MB) are kept: every
  // leaf of an index of about 200,000 short keys.
  constexpr size_t kMostKeptPages = 256;
  for (auto& cache : view_caches_) {
    if (cache && cache->size() > kMostKeptPages) cache.reset();
    if (cache) cache->KeepSavedPages(save_, save_->changed());
  }
  return std::move(view_caches_);
}

IndexViewCache* TableWriter::ViewCache(size_t k) {
  if (!view_caches_[k]) view_caches_[k].reset(new IndexViewCache);
  return view_caches_[k].get();
}

Status TableWriter::AdjustDefinition(int row_delta, std::optional<int64_t> autonumber_used) {
  // Once the save holds the page it is changed where it lies: a bulk insert adjusts it per row.
  std::string copy;
  std::string* held = save_->ChangedPage(table_.definition_page);
  if (held == nullptr || held->size() < kAutonumberOffset + 4) {
    JET_RETURN_IF_ERROR(save_->Read(table_.definition_page, &copy));
    held = nullptr;
  }
  std::string& page = held != nullptr ? *held : copy;
  const uint32_t rows = GetU32(page, TableDefPage::kRowCountOffset);
  PutU32(page, TableDefPage::kRowCountOffset,
         static_cast<uint32_t>(std::max<int64_t>(0, int64_t{rows} + row_delta)));
  for (size_t k = 0; k < distinct_delta_.size(); ++k) {
    const size_t at = DistinctCountOffset(k);
    if (distinct_delta_[k] == 0 || at + 4 > page.size()) continue;
    const uint32_t distinct = GetU32(page, at);
    PutU32(page, at,
           static_cast<uint32_t>(std::max<int64_t>(0, int64_t{distinct} + distinct_delta_[k])));
    distinct_delta_[k] = 0;
  }
  if (autonumber_used && *autonumber_used > static_cast<int64_t>(GetU32(page, kAutonumberOffset))) {
    PutU32(page, kAutonumberOffset, static_cast<uint32_t>(*autonumber_used));
  }
  return held != nullptr ? Status::Ok() : save_->Write(table_.definition_page, page);
}

Result<bool> TableWriter::HasKey(size_t k, const std::string& key) {
  const WriteIndex& index = table_.indexes[k];
  IndexTree tree(save_, index.root, table_.definition_page, index.usage_map, ViewCache(k));
  return tree.FindKey(key, ~0u);
}

Status TableWriter::AddEntry(size_t k, RowId row, const std::string& key) {
  // A key this save already saw in the index needs no look: a bulk insert repeats few keys
  // many times.
  std::unordered_set<std::string>& seen = keys_held_[k];
  if (seen.count(key) == 0) {
    auto held = HasKey(k, key);
    if (!held.ok()) return held.status();
    if (!*held) ++distinct_delta_[k];
    if (seen.size() < kMostKeysHeld) seen.insert(key);
  }
  const WriteIndex& index = table_.indexes[k];
  IndexTree tree(save_, index.root, table_.definition_page, index.usage_map, ViewCache(k));
  IndexEntry e;
  e.key = key;
  e.page = row.page;
  e.slot = static_cast<uint8_t>(row.slot);
  return tree.Insert(e);
}

Status TableWriter::RemoveEntry(size_t k, RowId row,
                                const Result<std::optional<std::string>>& key) {
  if (key.ok() && !key->has_value()) return Status::Ok();  // a null the index leaves out
  if (!key.ok() && key.status().code() != ErrorCode::kUnsupported) return key.status();
  const WriteIndex& index = table_.indexes[k];
  IndexTree tree(save_, index.root, table_.definition_page, index.usage_map, ViewCache(k));
  std::string removed;
  if (key.ok()) {
    IndexEntry e;
    e.key = **key;
    e.page = row.page;
    e.slot = static_cast<uint8_t>(row.slot);
    removed = e.key;
    Status by_key = tree.Remove(e);
    if (!by_key.ok()) {
      // Not under the key the engine builds (a file written elsewhere may hold another): the
      // entry is found by its row instead, and without one the first fault is the answer.
      if (by_key.code() != ErrorCode::kCorrupt) return by_key;
      if (!tree.RemoveRow(row.page, static_cast<uint8_t>(row.slot), &removed).ok()) return by_key;
    }
  } else {
    JET_RETURN_IF_ERROR(tree.RemoveRow(row.page, static_cast<uint8_t>(row.slot), &removed));
  }
  keys_held_[k].erase(removed);
  auto still = HasKey(k, removed);
  if (!still.ok()) return still.status();
  if (!*still) --distinct_delta_[k];
  return Status::Ok();
}

Status TableWriter::RemoveFromIndexes(RowId row, const std::vector<Value>& values) {
  for (size_t k = 0; k < table_.indexes.size(); ++k) {
    JET_RETURN_IF_ERROR(RemoveEntry(k, row, IndexKey(table_.indexes[k], values)));
  }
  return Status::Ok();
}

Result<RowId> TableWriter::Insert(const NamedValues& values) {
  JET_RETURN_IF_ERROR(Writable());
  // The buffers of the last insert are used again: a bulk insert allocates little per row.
  std::vector<bool>& given = given_;
  row_.assign(table_.columns.size(), Value());
  auto row = Convert(values, std::move(row_), &given);
  if (!row.ok()) return row.status();
  JET_RETURN_IF_ERROR(FillDefaults(table_.columns, given, &*row));
  JET_RETURN_IF_ERROR(FillAutonumber(&*row, given));
  std::optional<int64_t> autonumber;
  for (size_t i = 0; i < table_.columns.size(); ++i) {
    const ColumnDef& c = table_.columns[i];
    if (c.autonumber && !(*row)[i].is_null())
      autonumber = std::max(autonumber.value_or(0), (*row)[i].int_value());
  }
  JET_RETURN_IF_ERROR(CheckColumnRules(table_.columns, *row, "the row is not written"));
  std::vector<std::optional<std::string>>& keys = keys_;
  JET_RETURN_IF_ERROR(CheckUnique(*row, std::nullopt, &keys));
  auto bytes = Encode(*row);
  if (!bytes.ok()) return bytes.status();
  row_ = std::move(*row);
  auto id = Place(*bytes, 0);
  if (!id.ok()) return id.status();
  for (size_t k = 0; k < table_.indexes.size(); ++k) {
    if (keys[k]) JET_RETURN_IF_ERROR(AddEntry(k, *id, *keys[k]));
  }
  JET_RETURN_IF_ERROR(AdjustDefinition(+1, autonumber));
  return *id;
}

Status TableWriter::MarkDeleted(RowId row, bool may_be_missing) {
  std::string raw;
  JET_RETURN_IF_ERROR(save_->Read(row.page, &raw));
  PackedRows packed;
  if (raw.size() == save_->page_size() && ReadPacked(raw, &packed) && row.slot < packed.count) {
    return WriteDataBytes(row.page, WithRowReplaced(raw, packed, row.slot, kSlotDeletedRow, ""));
  }
  RowPage content;
  JET_RETURN_IF_ERROR(RowPage::DecodeFrom(raw, row.page, &content));
  if (may_be_missing && row.slot >= content.rows.size()) return Status::Ok();
  content.rows[row.slot].flags = kSlotDeletedRow;
  content.rows[row.slot].bytes.clear();
  return WriteDataPage(row.page, content);
}

Status TableWriter::Delete(RowId row) {
  JET_RETURN_IF_ERROR(Writable());
  ForgetPages();
  Located at;
  JET_RETURN_IF_ERROR(Locate(row, &at));
  std::vector<Value> values;
  JET_RETURN_IF_ERROR(DecodeRowValues(table_.shape, at.bytes, save_, &values));
  JET_RETURN_IF_ERROR(RemoveFromIndexes(row, values));
  JET_RETURN_IF_ERROR(FreeLongValues(at.bytes));
  if (!(at.data == row)) JET_RETURN_IF_ERROR(MarkDeleted(at.data, /*may_be_missing=*/true));
  JET_RETURN_IF_ERROR(MarkDeleted(row, /*may_be_missing=*/false));
  return AdjustDefinition(-1, std::nullopt);
}

Status TableWriter::DeleteAll() {
  JET_RETURN_IF_ERROR(Writable());
  ForgetPages();
  auto pages = TablePages();
  if (!pages.ok()) return pages.status();
  for (uint32_t number : *pages) {
    std::string raw;
    JET_RETURN_IF_ERROR(save_->Read(number, &raw));
    if (static_cast<uint8_t>(raw[0]) != kDataPageType ||
        GetU32(raw, DataPage::kOwnerOffset) != table_.definition_page)
      continue;
    RowPage content;
    JET_RETURN_IF_ERROR(RowPage::DecodeFrom(raw, number, &content));
    bool changed = false;
    for (auto& r : content.rows) {
      // Live rows and moved data alike carry the long values; pointers carry none.
      if (r.flags == kSlotDeletedRow) continue;
      if (!r.pointer()) JET_RETURN_IF_ERROR(FreeLongValues(r.bytes));
      r = PageRow{kSlotDeletedRow, ""};
      changed = true;
    }
    // Nothing refers to any slot any more, and one slot, marked deleted, is all the page keeps:
    // mdbtools reads a data page without slots as one row of nothing, but a deleted slot as
    // none. The page stays the table's, for the next rows to fill.
    if (!changed && content.rows.size() == 1 && content.rows[0].bytes.empty()) continue;
    content.rows.assign(1, PageRow{kSlotDeletedRow, ""});
    JET_RETURN_IF_ERROR(WriteDataPage(number, content));
  }
  overflow_targets_.reset();
  for (auto& seen : keys_held_) seen.clear();
  for (const auto& index : table_.indexes) {
    // Every page below the root goes back; the root becomes an empty leaf.
    std::vector<uint32_t> stack = {index.root};
    std::set<uint32_t> seen;
    while (!stack.empty()) {
      const uint32_t p = stack.back();
      stack.pop_back();
      if (p == 0 || p >= save_->page_count() || !seen.insert(p).second) continue;
      std::string raw;
      JET_RETURN_IF_ERROR(save_->Read(p, &raw));
      IndexPage ip;
      JET_RETURN_IF_ERROR(IndexPage::DecodeFrom(raw, p, &ip));
      if (!ip.leaf) {
        for (const auto& e : ip.entries) stack.push_back(e.child);
        stack.push_back(ip.tail);
      }
      if (p != index.root) JET_RETURN_IF_ERROR(save_->Free(p, index.usage_map));
    }
    IndexPage empty;
    empty.table_page = table_.definition_page;
    JET_RETURN_IF_ERROR(save_->Write(index.root, empty.EncodeTo(save_->page_size())));
  }
  std::string definition;
  JET_RETURN_IF_ERROR(save_->Read(table_.definition_page, &definition));
  PutU32(definition, TableDefPage::kRowCountOffset, 0);
  for (size_t k = 0; k < table_.indexes.size(); ++k) {
    if (DistinctCountOffset(k) + 4 <= definition.size())
      PutU32(definition, DistinctCountOffset(k), 0);
  }
  return save_->Write(table_.definition_page, definition);
}

Status TableWriter::RewriteRow(RowId row, const Located& at, const std::string& bytes,
                               std::string* page) {
  std::string& raw = *page;
  RowPage content;
  JET_RETURN_IF_ERROR(RowPage::DecodeFrom(raw, at.data.page, &content));
  content.rows[at.data.slot].bytes = bytes;
  bool placed = content.Fits(save_->page_size());
  if (!placed) {
    JET_RETURN_IF_ERROR(Compact(at.data.page, &content));
    placed = at.data.slot < content.rows.size() && content.Fits(save_->page_size());
  }
  if (placed) {
    JET_RETURN_IF_ERROR(WriteDataPage(at.data.page, content));
  } else {
    // Too big for its page: the data moves behind the last live row, the slot points there.
    if (!(at.data == row)) {
      JET_RETURN_IF_ERROR(save_->Read(at.data.page, &raw));
      RowPage old_target;
      JET_RETURN_IF_ERROR(RowPage::DecodeFrom(raw, at.data.page, &old_target));
      old_target.rows[at.data.slot] = PageRow{kSlotDeletedRow, ""};
      JET_RETURN_IF_ERROR(WriteDataPage(at.data.page, old_target));
      overflow_targets_.reset();
    } else {
      // Free the old bytes first so that the page can take the pointer.
      JET_RETURN_IF_ERROR(save_->Read(row.page, &raw));
      RowPage origin;
      JET_RETURN_IF_ERROR(RowPage::DecodeFrom(raw, row.page, &origin));
      origin.rows[row.slot] = PageRow{kSlotPointer, std::string(4, '\0')};
      JET_RETURN_IF_ERROR(WriteDataPage(row.page, origin));
    }
    auto target = Place(bytes, kSlotDeleted);
    if (!target.ok()) return target.status();
    JET_RETURN_IF_ERROR(save_->Read(row.page, &raw));
    RowPage origin;
    JET_RETURN_IF_ERROR(RowPage::DecodeFrom(raw, row.page, &origin));
    origin.rows[row.slot] = PageRow{kSlotPointer, Pointer(*target)};
    JET_RETURN_IF_ERROR(WriteDataPage(row.page, origin));
    overflow_targets_.reset();
  }
  return Status::Ok();
}

Status TableWriter::Update(RowId row, const NamedValues& changes) {
  JET_RETURN_IF_ERROR(Writable());
  ForgetPages();
  Located at;
  JET_RETURN_IF_ERROR(Locate(row, &at));
  std::vector<Value> old_values;
  JET_RETURN_IF_ERROR(DecodeRowValues(table_.shape, at.bytes, save_, &old_values));
  std::vector<bool> changed;
  auto values = Convert(changes, old_values, &changed);
  if (!values.ok()) return values.status();
  std::optional<int64_t> autonumber;
  for (size_t i = 0; i < table_.columns.size(); ++i) {
    const ColumnDef& c = table_.columns[i];
    if (!changed[i]) continue;
    if (c.autonumber && !(*values)[i].is_null()) autonumber = (*values)[i].int_value();
  }
  // The whole row, not only the changed columns: a row is not saved breaking a column's rule,
  // whichever column the update set.
  JET_RETURN_IF_ERROR(CheckColumnRules(table_.columns, *values, "the row is not changed"));
  // An index none of whose columns changes is left as it is (its entry stays right whatever
  // the engine could build for it); the others move the row's entry to its new key.
  std::vector<bool> touched(table_.indexes.size(), false);
  for (size_t k = 0; k < table_.indexes.size(); ++k) {
    for (int pos : table_.indexes[k].positions) {
      if (!((*values)[pos] == old_values[pos])) touched[k] = true;
    }
  }
  std::vector<std::optional<std::string>> new_keys;
  JET_RETURN_IF_ERROR(CheckUnique(*values, row, &new_keys, &touched));

  JET_RETURN_IF_ERROR(FreeLongValues(at.bytes));
  auto bytes = Encode(*values);
  if (!bytes.ok()) return bytes.status();

  // In place, where the row's bytes are now.
  std::string raw;
  JET_RETURN_IF_ERROR(save_->Read(at.data.page, &raw));
  // The common case, the new bytes fitting the page, without decoding its rows.
  PackedRows packed;
  bool placed_in_page = false;
  if (raw.size() == save_->page_size() && ReadPacked(raw, &packed) && at.data.slot < packed.count) {
    const size_t offset_word = kDataPageHeader + 2u * at.data.slot;
    const uint16_t word = GetU16(raw, offset_word);
    const size_t start = word & kSlotOffsetMask;
    const size_t end =
        at.data.slot == 0 ? raw.size() : (GetU16(raw, offset_word - 2) & kSlotOffsetMask);
    const size_t used =
        2u * packed.count + (raw.size() - packed.low) - (end - start) + bytes->size();
    if (kDataPageHeader + used <= save_->page_size()) {
      JET_RETURN_IF_ERROR(WriteDataBytes(
          at.data.page, WithRowReplaced(raw, packed, at.data.slot,
                                        word & (kSlotDeleted | kSlotPointer), *bytes)));
      placed_in_page = true;
    }
  }
  if (!placed_in_page) JET_RETURN_IF_ERROR(RewriteRow(row, at, *bytes, &raw));

  for (size_t k = 0; k < table_.indexes.size(); ++k) {
    if (!touched[k]) continue;
    auto old_key = IndexKey(table_.indexes[k], old_values);
    if (old_key.ok() && *old_key == new_keys[k]) continue;
    JET_RETURN_IF_ERROR(RemoveEntry(k, row, old_key));
    if (new_keys[k]) JET_RETURN_IF_ERROR(AddEntry(k, row, *new_keys[k]));
  }
  bool counts_change = false;
  for (int64_t d : distinct_delta_) counts_change = counts_change || d != 0;
  if (autonumber || counts_change) JET_RETURN_IF_ERROR(AdjustDefinition(0, autonumber));
  return Status::Ok();
}

}  // namespace jet
