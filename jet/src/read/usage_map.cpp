// Decoding inline and reference usage maps, every page number checked against the file.
#include "read/usage_map.h"

#include <string>

#include "format/data_page.h"
#include "util/coding.h"
#include "util/errors.h"

namespace jet {

namespace {

// Appends the pages whose bits are set in `bitmap`, numbered from `first`.
Status AddBits(const uint8_t* bitmap, size_t size, uint64_t first, const Pager& pager,
               uint32_t map_page, std::vector<uint32_t>* pages) {
  for (size_t byte = 0; byte < size; ++byte) {
    uint8_t bits = bitmap[byte];
    // Each pass takes the lowest set bit and clears it, so pages come out in ascending order: 0x06
    // yields bit 1, leaves 0x04, then yields bit 2.
    while (bits != 0) {
      const int bit = __builtin_ctz(bits);
      bits = static_cast<uint8_t>(bits & (bits - 1));
      // With `first` 100, bit 1 of byte 2 is page 100 + 16 + 1 = 117. The sum is 64-bit so that a
      // `first` near the 32-bit limit fails the check below rather than wrapping round to a low
      // page.
      const uint64_t page = first + byte * 8 + static_cast<uint64_t>(bit);
      if (page >= pager.page_count()) {
        return CorruptPage(pager.path(), map_page,
                           "the usage map marks page " + std::to_string(page) +
                               ", past the end of the file (" + std::to_string(pager.page_count()) +
                               " pages)");
      }
      pages->push_back(static_cast<uint32_t>(page));
    }
  }
  return Status::Ok();
}

}  // namespace

Status UsageMap::Read(Pager& pager, RowPointer where, uint32_t owner, UsageMap* out) {
  Result<PageRef> ref =
      pager.ReadTyped(where.page, PageType::kData, owner, "the usage map pointer");
  if (!ref.ok()) return ref.status();
  const Page& page = **ref;
  uint16_t count = 0;
  JET_RETURN_IF_ERROR(DataPage::SlotCount(page, pager.path(), &count));
  // The fault is laid on `owner`, the page holding the pointer, not on the data page it leads to.
  if (where.slot >= count) {
    return CorruptPage(pager.path(), owner,
                       "the usage map pointer names row " + std::to_string(where.slot) +
                           " of page " + std::to_string(where.page) + ", which has " +
                           std::to_string(count));
  }
  DataPage::Slot slot;
  if (!DataPage::ReadSlot(page, count, where.slot, &slot)) {
    return DataPage::SlotError(page, where.slot, pager.path());
  }
  // At least one byte is needed, because row[0] is read below as the kind.
  if (slot.deleted || slot.end - slot.start < 1) {
    return CorruptPage(pager.path(), where.page, "the usage map row is missing");
  }
  const uint8_t* row = page.bytes + slot.start;
  const size_t size = slot.end - slot.start;

  // Filled locally and moved to *out only at the end, so a failed read leaves the caller's map as
  // it was.
  UsageMap map;
  map.kind = row[0];
  if (map.kind == kInline) {
    // One kind byte and four for the first page number; a row of exactly 5 bytes has an empty
    // bitmap and marks no pages.
    if (size < 5) return CorruptPage(pager.path(), where.page, "the usage map row is too short");
    const uint32_t first = GetU32(row + 1);
    JET_RETURN_IF_ERROR(AddBits(row + 5, size - 5, first, pager, where.page, &map.pages));
  } else if (map.kind == kReference) {
    // Leftover bytes too few for an entry are ignored: a 12-byte row gives 11 / 4 = 2 entries.
    const size_t entries = (size - 1) / 4;
    for (size_t j = 0; j < entries; ++j) {
      const uint32_t bitmap_page = GetU32(row + 1 + 4 * j);
      // A skipped entry still uses up its `j`, so later bitmaps keep their own page ranges.
      if (bitmap_page == 0) continue;
      Result<PageRef> bm =
          pager.ReadTyped(bitmap_page, PageType::kUsageBitmap, where.page, "the usage map");
      if (!bm.ok()) return bm.status();
      JET_RETURN_IF_ERROR(AddBits((*bm)->bytes + kBitmapPageHeader, kPageSize - kBitmapPageHeader,
                                  static_cast<uint64_t>(j) * kPagesPerBitmap, pager, bitmap_page,
                                  &map.pages));
    }
  } else {
    return CorruptPage(pager.path(), where.page,
                       "the usage map has the unknown kind " + std::to_string(map.kind));
  }
  *out = std::move(map);
  return Status::Ok();
}

}  // namespace jet
