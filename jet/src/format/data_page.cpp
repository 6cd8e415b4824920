// Slot table of a data page, with every offset checked.
#include "format/data_page.h"

#include <string>

#include "util/coding.h"
#include "util/errors.h"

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

Status DataPage::SlotError(const Page& page, uint16_t slot, std::string_view path) {
  Slot s;
  ReadSlot(page, 0, slot, &s);
  return CorruptPage(path, page.number,
                     "row " + std::to_string(slot) + " has impossible bounds " +
                         std::to_string(s.start) + ".." + std::to_string(s.end));
}

}  // namespace jet
