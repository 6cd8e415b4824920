// Data pages: the rows of a table (or the long values of all tables), and the slot table that
// finds them.
//
// Layout (Jet 4):
//   0x00  1 byte   page type 0x01 (kDataPageType)
//   0x01  1 byte   always 1
//   0x02  2 bytes  free space on the page, in bytes
//   0x04  4 bytes  owner: the table definition page of the table, or "LVAL" on long value pages
//                  (kLongValueOwner)
//   0x08  4 bytes  unknown
//   0x0C  2 bytes  number of slots
//   0x0E  2 bytes per slot: the row's start on the page, with flags in the top bits
// Rows are stored from the end of the page downwards: slot 0 ends at the end of the page, slot
// i ends where slot i-1 starts.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/page_format.h"
#include "jet/status.h"
#include "util/coding.h"

namespace jet {

// The type byte of a data page.
inline constexpr uint8_t kDataPageType = static_cast<uint8_t>(PageType::kData);
// "LVAL" read as a little-endian word: the owner of a page of long values.
inline constexpr uint32_t kLongValueOwner = 0x4C41564C;

struct DataPage {
  static constexpr size_t kFreeSpaceOffset = 0x02;
  static constexpr size_t kOwnerOffset = 0x04;
  // 4 bytes the product uses as a write stamp; the engine writes zero.
  static constexpr size_t kStampOffset = 0x08;
  static constexpr size_t kRowCountOffset = 0x0C;
  static constexpr size_t kSlotTableOffset = 0x0E;

  // Slot flags: the row was deleted; the row holds only a row pointer to where its data went.
  static constexpr uint16_t kDeletedFlag = 0x8000;
  static constexpr uint16_t kOverflowFlag = 0x4000;
  // The row's start on the page; 13 bits cover 4096 bytes.
  static constexpr uint16_t kOffsetMask = 0x1FFF;

  struct Slot {
    uint16_t start = 0;  // first byte of the row on the page
    uint16_t end = 0;    // one past its last byte
    bool deleted = false;
    bool overflow = false;
  };

  static uint32_t Owner(const Page& page) { return GetU32(page.bytes + kOwnerOffset); }

  // Number of slots, checked against the page: the slot table must fit before the rows.
  static Status SlotCount(const Page& page, std::string_view path, uint16_t* count);

  // Slot `slot` (< SlotCount); false when its bounds are impossible (SlotError says so). For a
  // live row, its bounds are checked to lie after the slot table and inside the page; a deleted
  // slot is reported without bounds unless `bounds_when_deleted` (the target of an overflow row
  // is marked deleted on its own page, so that a scan skips it, yet it holds the row's data).
  // Inline and without a Status: it runs once per row of a scan.
  static bool ReadSlot(const Page& page, uint16_t count, uint16_t slot, Slot* out,
                       bool bounds_when_deleted = false) {
    const uint8_t* table = page.bytes + kSlotTableOffset;
    const uint16_t raw = GetU16(table + 2 * slot);
    out->deleted = (raw & kDeletedFlag) != 0;
    out->overflow = (raw & kOverflowFlag) != 0;
    out->start = raw & kOffsetMask;
    out->end = slot == 0 ? static_cast<uint16_t>(kPageSize)
                         : static_cast<uint16_t>(GetU16(table + 2 * slot - 2) & kOffsetMask);
    // Offsets have 13 bits, so they can point past the 4096-byte page: refuse those too.
    return !((!out->deleted || bounds_when_deleted) &&
             (out->start < kSlotTableOffset + 2u * count || out->start > out->end ||
              out->end > kPageSize));
  }

  // The error of a slot ReadSlot refused.
  static Status SlotError(const Page& page, uint16_t slot, std::string_view path);
};

}  // namespace jet
