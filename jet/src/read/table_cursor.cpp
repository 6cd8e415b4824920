// The table scan: page walk, slot walk, overflow rows, freshness checks, value reads.
#include "read/table_cursor.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "format/data_page.h"
#include "read/column_value.h"
#include "read/torn_read.h"
#include "read/usage_map.h"
#include "util/coding.h"
#include "util/errors.h"

namespace jet {

namespace {

// An overflow row points to its data; the data could in principle overflow again. More hops
// than this is a loop.
constexpr int kMaxOverflowHops = 8;
// Retries of a page when another handle keeps writing while we read it.
constexpr int kMaxRefreshRetries = kMostTornReadRetries;

}  // namespace

TableCursor::TableCursor(std::shared_ptr<Pager> pager, uint32_t table_page, std::string name)
    : pager_(std::move(pager)), table_page_(table_page), name_(std::move(name)) {}

Result<std::unique_ptr<TableCursor>> TableCursor::Open(std::shared_ptr<Pager> pager,
                                                       uint32_t table_page, std::string name,
                                                       bool writable,
                                                       std::string read_only_reason) {
  std::unique_ptr<TableCursor> cursor(
      new TableCursor(std::move(pager), table_page, std::move(name)));
  cursor->writable_ = writable;
  cursor->read_only_reason_ = std::move(read_only_reason);
  JET_RETURN_IF_ERROR(cursor->Load());
  JET_RETURN_IF_ERROR(cursor->SeekForward(0, 0));
  return cursor;
}

Status TableCursor::Load() {
  // The definition and the usage map are read as pages are: a save being written meanwhile
  // may tear them, and they are then read again once it is whole.
  return ReadUntorn(*pager_, [&] { return LoadDefinitionAndMap(); });
}

Status TableCursor::LoadDefinitionAndMap() {
  generation_ = pager_->generation();
  Result<std::shared_ptr<const TableLayout>> layout =
      TableLayout::Read(*pager_, table_page_, name_);
  if (!layout.ok()) return layout.status();
  layout_ = std::move(*layout);
  def_ = layout_->ToTableDef();
  def_.writable = writable_;
  def_.read_only_reason = read_only_reason_;
  fast_.clear();
  for (const ColumnLayout& c : layout_->columns) {
    FastColumn f;
    f.type_code = c.type_code;
    f.fixed = c.fixed();
    f.number = c.number;
    f.offset = static_cast<uint16_t>(RowView::kColumnCountSize + c.fixed_offset);
    f.kind = FastKind::kOther;
    if (c.type() == ColumnType::kBoolean) {
      f.kind = FastKind::kBoolean;
    } else if (c.fixed() && c.type() == ColumnType::kByte) {
      f.kind = FastKind::kByte;
    } else if (c.fixed() && c.type() == ColumnType::kInteger) {
      f.kind = FastKind::kInteger;
    } else if (c.fixed() && c.type() == ColumnType::kLong) {
      f.kind = FastKind::kLong;
    }
    fast_.push_back(f);
  }
  UsageMap map;
  JET_RETURN_IF_ERROR(UsageMap::Read(*pager_, layout_->usage_map, table_page_, &map));
  pages_ = std::move(map.pages);
  page_.reset();
  slot_count_ = 0;
  return Status::Ok();
}

Status TableCursor::RefreshIfChanged(bool* changed) {
  JET_RETURN_IF_ERROR(pager_->Refresh());
  *changed = pager_->generation() != generation_;
  if (*changed) JET_RETURN_IF_ERROR(Load());
  return Status::Ok();
}

Status TableCursor::RetryIfTornRead(Status fault, int* retries) {
  // A save that went in since the cursor last loaded (seen now or by another user of the
  // pager) may have torn what it read: it loads again and the walk tries again.
  if (++*retries >= kMaxRefreshRetries) return fault;
  Result<bool> torn = SaveWentInDuring(*pager_, fault, generation_);
  if (!torn.ok()) return torn.status();
  if (!*torn) return fault;
  return Load();
}

Status TableCursor::LoadPage(uint32_t page_no, bool forward) {
  if (page_ && page_no_ == page_no) return Status::Ok();
  // A walk forward reads the table's next pages with this one where they follow it in the file.
  uint32_t ahead = 0;
  if (forward) {
    auto it = std::lower_bound(pages_.begin(), pages_.end(), page_no);
    if (it != pages_.end() && *it == page_no) {
      while (ahead < Pager::kMostAhead && it + ahead + 1 != pages_.end() &&
             *(it + ahead + 1) == page_no + ahead + 1) {
        ++ahead;
      }
    }
  }
  Result<PageRef> page = pager_->ReadWithAhead(page_no, ahead);
  if (!page.ok()) return page.status();
  page_ = std::move(*page);
  page_no_ = page_no;
  slot_count_ = 0;
  if (page_->type() == PageType::kData && DataPage::Owner(*page_) == table_page_) {
    JET_RETURN_IF_ERROR(DataPage::SlotCount(*page_, pager_->path(), &slot_count_));
  }
  return Status::Ok();
}

// The common case of TryRow, kept small enough to inline into the walk: a live row stored in
// place whose frame and fixed part are whole. Anything else is left to TryRow.
inline bool TableCursor::PlainRowAt(uint16_t slot, RowView* view) const {
  DataPage::Slot s;
  if (!DataPage::ReadSlot(*page_, slot_count_, slot, &s) || s.deleted || s.overflow) return false;
  return RowView::Decode(page_->bytes + s.start, s.end - s.start, layout_->var_columns > 0, view) &&
         view->data_end >= RowView::kColumnCountSize + layout_->fixed_area_end;
}

inline bool TableCursor::StandOnPlainRow(uint16_t slot) {
  RowView view;
  if (!PlainRowAt(slot, &view)) return false;
  row_ = view;
  if (row_page_.get() != page_.get()) row_page_ = page_;
  position_page_ = page_no_;
  position_slot_ = slot;
  at_end_ = false;
  return true;
}

bool TableCursor::TryRow(uint16_t slot, bool* live) {
  const std::string& path = pager_->path();
  DataPage::Slot s;
  *live = false;
  if (!DataPage::ReadSlot(*page_, slot_count_, slot, &s)) {
    return Fail(DataPage::SlotError(*page_, slot, path));
  }
  if (s.deleted) return true;

  // The row's data is on the walked page unless the slot is an overflow pointer.
  const Page* row_page = page_.get();
  PageRef overflow_page;
  uint16_t count = slot_count_;
  for (int hops = 0; s.overflow; ++hops) {
    if (hops >= kMaxOverflowHops) {
      return Fail(
          CorruptPage(path, page_no_, "row " + std::to_string(slot) + " overflows in a loop"));
    }
    if (s.end - s.start < 4) {
      return Fail(
          CorruptPage(path, row_page->number, "an overflow row is too short for its pointer"));
    }
    const RowPointer target = RowPointer::FromRaw(GetU32(row_page->bytes + s.start));
    const uint32_t from = row_page->number;
    Result<PageRef> next = pager_->ReadTyped(target.page, PageType::kData, from, "an overflow row");
    if (!next.ok()) return Fail(next.status());
    overflow_page = std::move(*next);
    row_page = overflow_page.get();
    if (DataPage::Owner(*row_page) != table_page_) {
      return Fail(CorruptPage(path, from,
                              "an overflow row points to page " + std::to_string(target.page) +
                                  ", which belongs to another table"));
    }
    if (Status counted = DataPage::SlotCount(*row_page, path, &count); !counted.ok()) {
      return Fail(std::move(counted));
    }
    if (target.slot >= count) {
      return Fail(CorruptPage(path, from,
                              "an overflow row points to row " + std::to_string(target.slot) +
                                  " of page " + std::to_string(target.page) + ", which has " +
                                  std::to_string(count)));
    }
    if (!DataPage::ReadSlot(*row_page, count, target.slot, &s, true)) {
      return Fail(DataPage::SlotError(*row_page, target.slot, path));
    }
  }

  RowView view;
  if (!RowView::Decode(row_page->bytes + s.start, s.end - s.start, layout_->var_columns > 0,
                       &view)) {
    return Fail(CorruptPage(path, row_page->number,
                            "row " + std::to_string(slot) + " of table '" + name_ +
                                "': its column counts do not fit its " +
                                std::to_string(s.end - s.start) + " bytes"));
  }
  // Every fixed value the row holds must lie inside its fixed part. Most rows are long enough
  // for all of them; only shorter (older or damaged) rows need the column-by-column check.
  if (view.data_end < RowView::kColumnCountSize + layout_->fixed_area_end) {
    for (const ColumnLayout& c : layout_->columns) {
      if (!c.fixed() || c.type_code == static_cast<uint8_t>(ColumnType::kBoolean)) continue;
      if (!view.HasValue(c.number)) continue;
      if (RowView::kColumnCountSize + c.fixed_offset + c.fixed_size() > view.data_end) {
        return Fail(CorruptPage(path, row_page->number,
                                "row " + std::to_string(slot) + " of table '" + name_ +
                                    "': column '" + c.name + "' lies past the row's fixed part"));
      }
    }
  }
  row_ = view;
  if (overflow_page) {
    row_page_ = std::move(overflow_page);
  } else if (row_page_.get() != page_.get()) {
    row_page_ = page_;
  }
  position_page_ = page_no_;
  position_slot_ = slot;
  at_end_ = false;
  *live = true;
  return true;
}

bool TableCursor::Fail(Status status) {
  error_ = std::move(status);
  return false;
}

Status TableCursor::SeekForward(uint32_t page_no, uint32_t slot) {
  for (int retries = 0;;) {
    // Staying on the walked page needs no search of the page list.
    if (!page_ || page_no_ != page_no) {
      auto it = std::lower_bound(pages_.begin(), pages_.end(), page_no);
      if (it == pages_.end()) {
        at_end_ = true;
        row_page_.reset();
        return Status::Ok();
      }
      if (*it != page_no) {
        page_no = *it;
        slot = 0;
      }
      // Pages read from the file now, with the ones after it, are looked at again before
      // the walk goes on to the next: they may have been read while a save went in.
      if (!pager_->Holds(page_no)) block_looked_ = false;
      if (Status loaded = LoadPage(page_no, true); !loaded.ok()) {
        JET_RETURN_IF_ERROR(RetryIfTornRead(std::move(loaded), &retries));
        continue;
      }
    }
    bool torn = false;
    for (; slot < slot_count_; ++slot) {
      if (StandOnPlainRow(static_cast<uint16_t>(slot))) return Status::Ok();
      bool live = false;
      if (!TryRow(static_cast<uint16_t>(slot), &live)) {
        JET_RETURN_IF_ERROR(RetryIfTornRead(std::move(error_), &retries));
        torn = true;
        break;
      }
      if (live) return Status::Ok();
    }
    if (torn) continue;
    // Leaving the page: look for writes by others first, and read this page again if so. A
    // block read looks at its first page change, at the first after it read pages from the
    // file, and at the table's end: a page it goes on to in between is as the last look found
    // it, or read from the file and looked at after (a save found then reads it again).
    bool changed = false;
    if (!block_looked_ || AtLastPage(page_no)) {
      JET_RETURN_IF_ERROR(RefreshIfChanged(&changed));
      block_looked_ = in_block_read_;
    }
    if (changed && ++retries < kMaxRefreshRetries) continue;
    if (page_no == std::numeric_limits<uint32_t>::max()) {
      at_end_ = true;
      return Status::Ok();
    }
    ++page_no;
    slot = 0;
  }
}

bool TableCursor::AtLastPage(uint32_t page_no) const {
  return std::upper_bound(pages_.begin(), pages_.end(), page_no) == pages_.end();
}

Status TableCursor::SeekBackward(uint32_t page_no, uint32_t slot) {
  // `slot` is one past the first slot to try; max() means from the page's last slot.
  for (int retries = 0;;) {
    auto it = std::upper_bound(pages_.begin(), pages_.end(), page_no);
    if (it == pages_.begin()) {
      at_end_ = true;
      row_page_.reset();
      return Status::Ok();
    }
    --it;
    if (*it != page_no) {
      page_no = *it;
      slot = std::numeric_limits<uint32_t>::max();
    }
    if (Status loaded = LoadPage(page_no); !loaded.ok()) {
      JET_RETURN_IF_ERROR(RetryIfTornRead(std::move(loaded), &retries));
      continue;
    }
    bool torn = false;
    for (uint32_t s = std::min<uint32_t>(slot, slot_count_); s > 0; --s) {
      bool live = false;
      if (!TryRow(static_cast<uint16_t>(s - 1), &live)) {
        JET_RETURN_IF_ERROR(RetryIfTornRead(std::move(error_), &retries));
        torn = true;
        break;
      }
      if (live) return Status::Ok();
    }
    if (torn) continue;
    bool changed = false;
    JET_RETURN_IF_ERROR(RefreshIfChanged(&changed));
    if (changed && ++retries < kMaxRefreshRetries) continue;
    if (page_no == 0) {
      at_end_ = true;
      return Status::Ok();
    }
    --page_no;
    slot = std::numeric_limits<uint32_t>::max();
  }
}

Status TableCursor::MoveFirst() {
  bool changed = false;
  JET_RETURN_IF_ERROR(RefreshIfChanged(&changed));
  return SeekForward(0, 0);
}

Status TableCursor::MoveNext() {
  if (at_end_) return Status::Ok();
  return SeekForward(position_page_, static_cast<uint32_t>(position_slot_) + 1);
}

Status TableCursor::MovePrevious() {
  if (at_end_) return MoveLast();
  return SeekBackward(position_page_, position_slot_);
}

Status TableCursor::MoveLast() {
  bool changed = false;
  JET_RETURN_IF_ERROR(RefreshIfChanged(&changed));
  return SeekBackward(std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max());
}

Status TableCursor::MoveTo(RowId id) {
  bool changed = false;
  JET_RETURN_IF_ERROR(RefreshIfChanged(&changed));
  auto not_found = [&] {
    return Status(ErrorCode::kNotFound, pager_->path() + ": table '" + name_ +
                                            "' has no live row " + std::to_string(id.page) + ":" +
                                            std::to_string(id.slot));
  };
  if (!std::binary_search(pages_.begin(), pages_.end(), id.page)) return not_found();
  JET_RETURN_IF_ERROR(LoadPage(id.page));
  if (id.slot >= slot_count_) return not_found();
  // Keep the old position if the row is gone.
  const bool old_at_end = at_end_;
  const uint32_t old_page = position_page_;
  const uint16_t old_slot = position_slot_;
  bool live = false;
  if (!TryRow(id.slot, &live)) return std::move(error_);
  if (!live) {
    at_end_ = old_at_end;
    position_page_ = old_page;
    position_slot_ = old_slot;
    if (!at_end_) {
      JET_RETURN_IF_ERROR(LoadPage(old_page));
      if (!TryRow(old_slot, &live)) return std::move(error_);
      if (!live) at_end_ = true;
    }
    return not_found();
  }
  return Status::Ok();
}

Result<Value> TableCursor::Get(int column) const {
  if (column < 0 || static_cast<size_t>(column) >= layout_->columns.size()) {
    return Status(ErrorCode::kNotFound,
                  "table '" + name_ + "' has no column " + std::to_string(column));
  }
  if (at_end_) {
    return Status(ErrorCode::kNotFound, "table '" + name_ + "': no current row");
  }
  // Whole numbers and Booleans straight from the row, as GetInt reads them.
  const uint8_t type = fast_[column].type_code;
  if (type == static_cast<uint8_t>(ColumnType::kBoolean)) {
    return Value::Bool(row_.HasValue(fast_[column].number));
  }
  if (fast_[column].fixed && type >= static_cast<uint8_t>(ColumnType::kByte) &&
      type <= static_cast<uint8_t>(ColumnType::kLong)) {
    int64_t v = 0;
    return GetInt(column, &v) ? Value::Int(v) : Value::Null();
  }
  Value value;
  Status decoded =
      DecodeColumnValue(*pager_, row_page_->number, layout_->columns[column], row_, &value);
  if (decoded.ok()) return value;
  // Reading the row again changes what the cursor holds of it, not where it stands; a cursor
  // is never a const object (Open makes it).
  return const_cast<TableCursor*>(this)->GetAfterSave(column, std::move(decoded));
}

Result<Value> TableCursor::GetAfterSave(int column, Status fault) {
  auto gone = [&] {
    return Status(ErrorCode::kNotFound, pager_->path() + ": table '" + name_ + "': row " +
                                            std::to_string(position_page_) + ":" +
                                            std::to_string(position_slot_) +
                                            " was deleted by another handle while it was read");
  };
  for (int retries = 0; retries < kMaxRefreshRetries; ++retries) {
    Result<bool> torn = SaveWentInDuring(*pager_, fault, generation_);
    if (!torn.ok()) return torn.status();
    if (!*torn) break;
    JET_RETURN_IF_ERROR(Load());
    if (static_cast<size_t>(column) >= layout_->columns.size()) break;
    if (!std::binary_search(pages_.begin(), pages_.end(), position_page_)) return gone();
    const uint16_t slot = position_slot_;
    JET_RETURN_IF_ERROR(LoadPage(position_page_));
    bool live = false;
    if (slot >= slot_count_) return gone();
    if (!TryRow(slot, &live)) {
      fault = std::move(error_);
      continue;
    }
    if (!live) return gone();
    Value value;
    fault = DecodeColumnValue(*pager_, row_page_->number, layout_->columns[column], row_, &value);
    if (fault.ok()) return value;
  }
  return fault;
}

inline bool TableCursor::ReadInt(const RowView& row, const FastColumn& c, int64_t* out) {
  const bool has_value = row.HasValue(c.number);
  // TryRow checked that every fixed value of the row lies inside its fixed part.
  const uint8_t* p = row.data + c.offset;
  switch (c.kind) {
    case FastKind::kBoolean:
      *out = has_value ? 1 : 0;
      return true;
    case FastKind::kByte:
      if (!has_value) return false;
      *out = p[0];
      return true;
    case FastKind::kInteger:
      if (!has_value) return false;
      *out = GetI16(p);
      return true;
    case FastKind::kLong:
      if (!has_value) return false;
      *out = GetI32(p);
      return true;
    case FastKind::kOther:
      return false;
  }
  return false;
}

bool TableCursor::GetInt(int column, int64_t* out) const {
  if (at_end_ || static_cast<size_t>(column) >= fast_.size()) return false;
  return ReadInt(row_, fast_[static_cast<size_t>(column)], out);
}

namespace {

// A field ReadWholeNumbers reads, and where it puts it.
struct BlockField {
  uint16_t number;
  uint16_t offset;
  int64_t* values;
  uint8_t* present;
};

// Whether column `number` has a value in a row with `count` columns and this null mask.
inline bool HasValue(const uint8_t* mask, uint16_t count, uint16_t number) {
  return number < count && ((mask[number / 8] >> (number % 8)) & 1) != 0;
}

// The fields of one kind of a row, the kind's read fixed: no switch per field and row.
template <typename Read>
inline void TakeFields(const BlockField* f, const BlockField* end, const uint8_t* data,
                       const uint8_t* mask, uint16_t count, size_t row, Read read) {
  for (; f != end; ++f) {
    const bool has = HasValue(mask, count, f->number);
    f->values[row] = has ? read(data + f->offset) : 0;
    f->present[row] = has ? 1 : 0;
  }
}

// The fields of one kind of a run of rows of a page (`starts`: where each row starts, `masks`:
// where its null mask does, `first_masks`: the mask's first byte), into their targets from
// position `at`. Every row holds a bit for each field and its whole fixed part: a field's bytes
// are read whether it has a value or not.
template <typename Read>
inline void ReadRun(const BlockField* f, const BlockField* end, const uint8_t* bytes,
                    const uint16_t* starts, const uint16_t* masks, const uint8_t* first_masks,
                    size_t run, size_t at, Read read) {
  for (; f != end; ++f) {
    int64_t* values = f->values + at;
    uint8_t* present = f->present + at;
    const uint32_t byte = f->number / 8;
    const uint32_t bit = f->number % 8;
    const uint8_t* const data = bytes + f->offset;
    if (byte == 0) {
      // The bit in the mask's first byte, which the framing took: one load fewer a field.
      for (size_t k = 0; k < run; ++k) {
        const bool has = ((first_masks[k] >> bit) & 1) != 0;
        const int64_t v = read(data + starts[k]);
        values[k] = has ? v : 0;
        present[k] = has ? 1 : 0;
      }
      continue;
    }
    for (size_t k = 0; k < run; ++k) {
      const bool has = ((bytes[masks[k] + byte] >> bit) & 1) != 0;
      const int64_t v = read(data + starts[k]);
      values[k] = has ? v : 0;
      present[k] = has ? 1 : 0;
    }
  }
}

// Every field of a run of rows, by kind (`group[k]` .. `group[k + 1]`: Integer, Long, Byte,
// Boolean, then those it cannot read), as ReadRun reads them.
inline void ReadRunOfEveryKind(const BlockField* const* group, const uint8_t* bytes,
                               const uint16_t* starts, const uint16_t* masks,
                               const uint8_t* first_masks, size_t run, size_t at) {
  ReadRun(group[0], group[1], bytes, starts, masks, first_masks, run, at,
          [](const uint8_t* p) -> int64_t { return GetI16(p); });
  ReadRun(group[1], group[2], bytes, starts, masks, first_masks, run, at,
          [](const uint8_t* p) -> int64_t { return GetI32(p); });
  ReadRun(group[2], group[3], bytes, starts, masks, first_masks, run, at,
          [](const uint8_t* p) -> int64_t { return p[0]; });
  for (const BlockField* f = group[3]; f != group[4]; ++f) {
    for (size_t k = 0; k < run; ++k) {
      f->values[at + k] = (bytes[masks[k] + f->number / 8] >> (f->number % 8)) & 1;
      f->present[at + k] = 1;
    }
  }
  for (const BlockField* f = group[4]; f != group[5]; ++f) {
    std::fill(f->values + at, f->values + at + run, 0);
    std::fill(f->present + at, f->present + at + run, 0);
  }
}

}  // namespace

Status TableCursor::ReadWholeNumbers(std::span<const WholeNumberTarget> targets, size_t max_rows,
                                     size_t* read) {
  // The fields as GetInt reads them (a position past the table reads as null), grouped by
  // kind: Integer, Long, Byte, Boolean, then those it cannot read.
  constexpr FastKind kOrder[] = {FastKind::kInteger, FastKind::kLong, FastKind::kByte,
                                 FastKind::kBoolean, FastKind::kOther};
  std::vector<BlockField> fields;
  fields.reserve(targets.size());
  const BlockField* group[std::size(kOrder) + 1];
  for (size_t k = 0; k < std::size(kOrder); ++k) {
    group[k] = fields.data() + fields.size();
    for (const WholeNumberTarget& t : targets) {
      const size_t c = static_cast<size_t>(t.column);
      const FastColumn column = c < fast_.size() ? fast_[c] : FastColumn{};
      if (column.kind == kOrder[k]) {
        fields.push_back({column.number, column.offset, t.values, t.present});
      }
    }
  }
  group[std::size(kOrder)] = fields.data() + fields.size();
  // The highest column number read: a row written with more columns holds a bit for each.
  uint32_t most_number = 0;
  for (const BlockField& f : fields) most_number = std::max<uint32_t>(most_number, f.number);
  size_t rows = 0;
  // A row's fields, read where the row lies while the cursor stands on it, as ReadInt reads
  // them. TryRow and PlainRowAt checked that each fixed value the row holds lies inside it.
  auto take = [&](const uint8_t* data, const uint8_t* mask, uint16_t count) {
    TakeFields(group[0], group[1], data, mask, count, rows,
               [](const uint8_t* p) -> int64_t { return GetI16(p); });
    TakeFields(group[1], group[2], data, mask, count, rows,
               [](const uint8_t* p) -> int64_t { return GetI32(p); });
    TakeFields(group[2], group[3], data, mask, count, rows,
               [](const uint8_t* p) -> int64_t { return p[0]; });
    for (const BlockField* f = group[3]; f != group[4]; ++f) {
      f->values[rows] = HasValue(mask, count, f->number) ? 1 : 0;
      f->present[rows] = 1;
    }
    for (const BlockField* f = group[4]; f != group[5]; ++f) {
      f->values[rows] = 0;
      f->present[rows] = 0;
    }
    ++rows;
  };
  Status moved = Status::Ok();
  in_block_read_ = true;
  block_looked_ = false;
  while (rows < max_rows && !at_end_) {
    take(row_.data, row_.data + row_.mask_offset, row_.column_count);
    // The plain rows after it on the same page, without the page walk.
    uint32_t next = static_cast<uint32_t>(position_slot_) + 1;
    if (position_page_ == page_no_) {
      const uint32_t first = next;
      if (layout_->var_columns == 0 && next < slot_count_) {
        // A table without variable columns: a row is its column count, its fixed part and its
        // null mask, so its frame needs only the slot and the count. The checks are those of
        // PlainRowAt; a row they refuse is left to it and to the page walk.
        const uint8_t* bytes = page_->bytes;
        const uint8_t* slots = bytes + DataPage::kSlotTableOffset;
        const uint32_t rows_from = DataPage::kSlotTableOffset + 2u * slot_count_;
        const uint32_t fixed_end = RowView::kColumnCountSize + layout_->fixed_area_end;
        uint32_t end = GetU16(slots + 2 * (next - 1)) & DataPage::kOffsetMask;
        // The rows are framed a run at a time, then each field read over the run: every row of
        // the run holds a bit for each field and its whole fixed part, so a field's bit and
        // bytes are at the same place in each, read with no branch.
        constexpr size_t kRun = 64;
        uint16_t starts[kRun];
        uint16_t masks[kRun];
        uint8_t first_masks[kRun];
        for (bool framing = true; framing && rows < max_rows && next < slot_count_;) {
          const size_t most = std::min(kRun, max_rows - rows);
          size_t run = 0;
          while (run < most && next < slot_count_) {
            const uint16_t raw = GetU16(slots + 2 * next);
            const uint32_t start = raw & DataPage::kOffsetMask;
            // The slot's bounds first, and room for the count and a mask byte: only then is
            // the count read.
            if ((raw & (DataPage::kDeletedFlag | DataPage::kOverflowFlag)) != 0 ||
                start < rows_from || start > end || end > kPageSize ||
                end - start < RowView::kColumnCountSize + 1) {
              framing = false;
              break;
            }
            const uint16_t count = GetU16(bytes + start);
            const uint32_t mask_size = (static_cast<uint32_t>(count) + 7) / 8;
            if (count <= most_number || end - start < fixed_end + mask_size) {
              framing = false;
              break;
            }
            starts[run] = static_cast<uint16_t>(start);
            first_masks[run] = bytes[end - mask_size];
            masks[run++] = static_cast<uint16_t>(end - mask_size);
            end = start;
            ++next;
          }
          ReadRunOfEveryKind(group, bytes, starts, masks, first_masks, run, rows);
          rows += run;
        }
      }
      RowView view;
      while (rows < max_rows && next < slot_count_ &&
             PlainRowAt(static_cast<uint16_t>(next), &view)) {
        take(view.data, view.data + view.mask_offset, view.column_count);
        ++next;
      }
      if (next != first) {
        // Stands on the last row read, as the walk leaves it.
        position_slot_ = static_cast<uint16_t>(next - 1);
        PlainRowAt(position_slot_, &row_);
        if (row_page_.get() != page_.get()) row_page_ = page_;
      }
    }
    moved = SeekForward(position_page_, next);
    if (!moved.ok()) break;
  }
  in_block_read_ = false;
  block_looked_ = false;
  *read = rows;
  return moved;
}

}  // namespace jet
