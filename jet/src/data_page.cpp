// Slot table of a data page, with every offset checked.
#include "data_page.h"

#include <string>

#include "bytes.h"
#include "errors.h"

namespace jet {

Status DataPage::SlotCount(const Page& page, std::string_view path, uint16_t* count) {
  const uint16_t n = GetU16(page.bytes + kRowCountOffset);
  if (kSlotTableOffset + 2u * n > kPageSize) {
    return CorruptPage(path, page.number,
                       "the data page claims " + std::to_string(n) + " rows, more than fit");
  }
  *count = n;
  return Status::Ok();
}

Status DataPage::ReadSlot(const Page& page, uint16_t count, uint16_t slot, std::string_view path,
                          Slot* out, bool bounds_when_deleted) {
  const uint16_t raw = GetU16(page.bytes + kSlotTableOffset + 2u * slot);
  Slot s;
  s.deleted = (raw & kDeletedFlag) != 0;
  s.overflow = (raw & kOverflowFlag) != 0;
  s.start = raw & kOffsetMask;
  if (slot == 0) {
    s.end = static_cast<uint16_t>(kPageSize);
  } else {
    s.end = GetU16(page.bytes + kSlotTableOffset + 2u * (slot - 1)) & kOffsetMask;
  }
  if (!s.deleted || bounds_when_deleted) {
    const size_t table_end = kSlotTableOffset + 2u * count;
    if (s.start < table_end || s.start > s.end) {
      return CorruptPage(path, page.number,
                         "row " + std::to_string(slot) + " has impossible bounds " +
                             std::to_string(s.start) + ".." + std::to_string(s.end));
    }
  }
  *out = s;
  return Status::Ok();
}

}  // namespace jet
