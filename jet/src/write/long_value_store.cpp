// Long value pages; see long_value_store.h.
#include "write/long_value_store.h"

#include <set>

#include "format/long_value_ref.h"
#include "format/row_page.h"
#include "util/coding.h"
#include "write/usage_map_edit.h"

namespace jet {

namespace {

// The most rows a chain is followed through: a bound against a damaged file's loop.
constexpr int kMaxChain = 1 << 18;

// The most a long value page holds in its one row.
size_t RowCapacity(size_t page_size) { return page_size - kDataPageHeader - 2; }

// Puts `row` alone on a newly allocated page marked with the long value owner. As it is the only
// row, its slot is 0, and callers form its pointer as page << 8.
Result<uint32_t> NewLongValuePage(PageStore* store, const std::string& row, uint32_t usage_map) {
  auto page = store->Allocate(usage_map);
  if (!page.ok()) return page.status();
  RowPage p;
  p.owner = kLongValueOwner;
  p.rows.push_back(PageRow{0, row});
  JET_RETURN_IF_ERROR(store->Write(*page, p.EncodeTo(store->page_size())));
  return *page;
}

// A pointer keeps the page number above its low byte and the slot in that byte: 0x1203 is slot 3
// of page 0x12.
Status ReadLongValueRow(PageStore* store, uint32_t pointer, std::string* out) {
  std::string page;
  JET_RETURN_IF_ERROR(store->Read(pointer >> 8, &page));
  PageRow row;
  JET_RETURN_IF_ERROR(RowAt(page, pointer >> 8, pointer & 0xFF, &row));
  // A stray pointer can hit a real row of some other kind of page; the owner check keeps its bytes
  // from being returned as part of a value.
  if (GetU32(page, DataPage::kOwnerOffset) != kLongValueOwner) {
    return Status(ErrorCode::kCorrupt,
                  "page " + std::to_string(pointer >> 8) + " is not a long value page");
  }
  *out = row.bytes;
  return Status::Ok();
}

}  // namespace

// Returns the field to store in the record: the value itself behind its reference when it is
// small, else a reference to one page or to a chain of pages. `room` is the most bytes the field
// may take when the value stays inline.
Result<std::string> WriteLongValue(PageStore* store, const std::string& bytes, size_t room,
                                   uint32_t usage_map) {
  // The length shares its word with the flags, so a larger one would spill into them; checking
  // first also makes the cast below lossless.
  if (bytes.size() > LongValueRef::kLengthMask) {
    return Status(ErrorCode::kInvalidValue,
                  "long value of " + std::to_string(bytes.size()) + " bytes is too long");
  }
  std::string ref;
  const uint32_t length = static_cast<uint32_t>(bytes.size());
  if (LongValueRef::kSize + bytes.size() <= room && bytes.size() <= 1024) {
    return InlineLongValueField(bytes);
  }
  const size_t capacity = RowCapacity(store->page_size());
  if (bytes.size() <= capacity) {
    auto page = NewLongValuePage(store, bytes, usage_map);
    if (!page.ok()) return page.status();
    AppendU32(ref, length | LongValueRef::kSinglePageFlag);
    AppendU32(ref, *page << 8);
    AppendU32(ref, 0);
    return ref;
  }
  // A chain: each row holds the pointer to the next row, then its part of the bytes. Written
  // back to front so that every row knows its successor.
  const size_t part = capacity - LongValueRef::kChainPointerSize;
  // Rounds up, so a partly filled last row is counted: 10 bytes in parts of 4 give (10 + 3) / 4 =
  // 3 rows, of 4, 4 and 2 bytes.
  const size_t parts = (bytes.size() + part - 1) / part;
  // The row written first is the last of the chain and carries this 0, which readers take as the
  // end.
  uint32_t next = 0;
  for (size_t k = parts; k-- > 0;) {
    std::string row;
    AppendU32(row, next);
    row += bytes.substr(k * part, part);
    auto page = NewLongValuePage(store, row, usage_map);
    if (!page.ok()) return page.status();
    next = *page << 8;
  }
  // Neither flag is set, which is what marks the value as a chain; `next` now points at the row
  // holding the first part.
  AppendU32(ref, length);
  AppendU32(ref, next);
  AppendU32(ref, 0);
  return ref;
}

Status ReadLongValueBytes(PageStore* store, const std::string& field, std::string* out) {
  out->clear();
  if (field.size() < LongValueRef::kSize)
    return Status(ErrorCode::kCorrupt, "long value reference too short");
  const uint32_t word = GetU32(field, 0);
  const size_t length = word & LongValueRef::kLengthMask;
  if (word & LongValueRef::kInlineFlag) {
    if (field.size() < LongValueRef::kSize + length)
      return Status(ErrorCode::kCorrupt, "long value cut short");
    *out = field.substr(LongValueRef::kSize, length);
    return Status::Ok();
  }
  uint32_t pointer = GetU32(field, 4);
  if (word & LongValueRef::kSinglePageFlag) {
    std::string row;
    JET_RETURN_IF_ERROR(ReadLongValueRow(store, pointer, &row));
    *out = row.substr(0, length);
    return Status::Ok();
  }
  // Stops as soon as `length` bytes are gathered, whatever pointer the last row holds. A chain
  // that loops ends here or at kMaxChain.
  for (int hop = 0; pointer != 0 && out->size() < length && hop < kMaxChain; ++hop) {
    std::string row;
    JET_RETURN_IF_ERROR(ReadLongValueRow(store, pointer, &row));
    if (row.size() < LongValueRef::kChainPointerSize)
      return Status(ErrorCode::kCorrupt, "long value row too short");
    *out += row.substr(LongValueRef::kChainPointerSize);
    pointer = GetU32(row, 0);
  }
  if (out->size() < length) return Status(ErrorCode::kCorrupt, "long value chain ends early");
  out->resize(length);
  return Status::Ok();
}

// Deletes the rows a reference points to and frees each page left with no live row. An inline
// value owns no pages, so there is nothing to do for it.
Status FreeLongValue(PageStore* store, const std::string& field, uint32_t usage_map,
                     uint32_t free_space_map) {
  if (field.size() < LongValueRef::kSize) return Status::Ok();
  const uint32_t word = GetU32(field, 0);
  if (word & LongValueRef::kInlineFlag) return Status::Ok();
  uint32_t pointer = GetU32(field, 4);
  // Pointers already followed: a chain that loops back ends the walk instead of deleting the same
  // row again.
  std::set<uint32_t> seen;
  for (int hop = 0; pointer != 0 && hop < kMaxChain && seen.insert(pointer).second; ++hop) {
    const uint32_t page_no = pointer >> 8;
    std::string page;
    JET_RETURN_IF_ERROR(store->Read(page_no, &page));
    RowPage p;
    JET_RETURN_IF_ERROR(RowPage::DecodeFrom(page, page_no, &p));
    const uint16_t slot = pointer & 0xFF;
    if (p.owner != kLongValueOwner || slot >= p.rows.size()) break;
    // Copied before the row is deleted and its page perhaps freed, since the pointer to the next
    // row is read from it afterwards.
    const std::string row = p.rows[slot].bytes;
    p.rows[slot].flags = kSlotDeletedRow;
    bool any_live = false;
    // Rows of other values may share the page, so it is freed only when every row on it is
    // deleted.
    for (const auto& r : p.rows) any_live = any_live || !r.deleted();
    if (any_live) {
      JET_RETURN_IF_ERROR(store->Write(page_no, p.EncodeTo(store->page_size())));
    } else {
      if (free_space_map != 0) {
        // The page leaves the free space map before it is freed, so that the map does not go on
        // offering a page that is no longer in use here.
        UsageMapEdit with_room;
        JET_RETURN_IF_ERROR(UsageMapEdit::Load(store, free_space_map, &with_room));
        if (with_room.Contains(page_no)) {
          auto cleared = with_room.Set(store, page_no, false);
          if (!cleared.ok()) return cleared.status();
        }
      }
      JET_RETURN_IF_ERROR(store->Free(page_no, usage_map));
    }
    // A single page row has no pointer in front: its first four bytes are the value's own and must
    // not be followed.
    if (word & LongValueRef::kSinglePageFlag || row.size() < LongValueRef::kChainPointerSize) break;
    pointer = GetU32(row, 0);
  }
  return Status::Ok();
}

}  // namespace jet
