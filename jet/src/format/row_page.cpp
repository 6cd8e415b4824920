// Data page decoding and packing; see data_page.h.
#include "format/row_page.h"

#include <cstring>

#include "util/coding.h"

namespace jet {

namespace {

Status Corrupt(uint32_t number, const std::string& what) {
  return Status(ErrorCode::kCorrupt, "data page " + std::to_string(number) + ": " + what);
}

}  // namespace

// The slot word splits into an offset and flags, and the row's end comes from the slot before it.
// On a 4096-byte page whose slot 0 holds 0x4FFC, the offset is 0x0FFC (4092) and the flag 0x4000,
// so the row is the page's last 4 bytes.
Status RowAt(const std::string& page, uint32_t number, uint16_t slot, PageRow* out) {
  if (page.size() < kDataPageHeader || static_cast<uint8_t>(page[0]) != kDataPageType) {
    return Corrupt(number, "not a data page");
  }
  const uint16_t count = GetU16(page, DataPage::kRowCountOffset);
  // The whole slot table has to lie inside the page before a slot word is read from it.
  if (slot >= count || kDataPageHeader + 2u * count > page.size()) {
    return Corrupt(number, "no slot " + std::to_string(slot));
  }
  const uint16_t word = GetU16(page, kDataPageHeader + 2u * slot);
  const size_t start = word & kSlotOffsetMask;
  const size_t end =
      slot == 0 ? page.size() : (GetU16(page, kDataPageHeader + 2u * (slot - 1)) & kSlotOffsetMask);
  // Set before the bounds check, because deleted() reads these flags there.
  out->flags = word & (kSlotDeleted | kSlotPointer);
  // Equal bounds pass and give an empty row; a row that starts inside the slot table does not.
  if (start > end || end > page.size() || start < kDataPageHeader + 2u * count) {
    if (out->deleted()) {  // a deleted row's bounds do not matter
      out->bytes.clear();
      return Status::Ok();
    }
    return Corrupt(number, "slot " + std::to_string(slot) + " points outside its page");
  }
  out->bytes = page.substr(start, end - start);
  return Status::Ok();
}

// False means only that the page is not in EncodeTo's form; a page DecodeFrom accepts can still
// fail here. *out is written only on success.
bool ReadPacked(const std::string& page, PackedRows* out) {
  // EncodeTo leaves the write stamp zero, so a stamped page would not come out the same.
  if (page.size() < kDataPageHeader || static_cast<uint8_t>(page[0]) != kDataPageType ||
      page[1] != 0x01 || GetU32(page, DataPage::kStampOffset) != 0) {
    return false;
  }
  const uint16_t count = GetU16(page, DataPage::kRowCountOffset);
  const size_t slots_end = kDataPageHeader + 2u * count;
  if (slots_end > page.size()) return false;
  // Row i ends where row i - 1 starts; EncodeTo keeps only the offset and the two flags.
  size_t low = page.size();
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t word = GetU16(page, kDataPageHeader + 2u * i);
    const size_t start = word & kSlotOffsetMask;
    // The offset mask and the two flags leave out just bit 0x2000, which decoding the row would
    // lose.
    if ((word & ~(kSlotOffsetMask | kSlotDeleted | kSlotPointer)) != 0) return false;
    if (start > low || start < slots_end) return false;
    low = start;
  }
  // The free space between the slots and the rows is zero, checked a word at a time.
  size_t at = slots_end;
  for (; at + 8 <= low; at += 8) {
    // memcpy reads the eight bytes whatever their alignment in the string.
    uint64_t word = 0;
    std::memcpy(&word, page.data() + at, 8);
    if (word != 0) return false;
  }
  for (; at < low; ++at) {
    if (page[at] != 0) return false;
  }
  if (GetU16(page, DataPage::kFreeSpaceOffset) != low - slots_end) return false;
  out->count = count;
  out->low = low;
  return true;
}

// With one 10-byte row on a 4096-byte page (count 1, low 4086), adding 20 bytes puts the row at
// 4066, its slot at 14 + 2 = 16, the count at 2 and the free space at 4066 - 18 = 4048. `packed`
// still describes the page before the call, so another add needs count and low brought up to date
// first.
void AddRowInPlace(std::string* page, const PackedRows& packed, uint16_t flags,
                   const std::string& row) {
  std::string& b = *page;
  const size_t start = packed.low - row.size();
  std::memcpy(&b[start], row.data(), row.size());
  PutU16(b, kDataPageHeader + 2u * packed.count, static_cast<uint16_t>(start | flags));
  PutU16(b, DataPage::kRowCountOffset, static_cast<uint16_t>(packed.count + 1));
  PutU16(b, DataPage::kFreeSpaceOffset,
         static_cast<uint16_t>(start - (kDataPageHeader + 2u * (packed.count + 1))));
}

std::string WithRowAdded(const std::string& page, const PackedRows& packed, uint16_t flags,
                         const std::string& row) {
  std::string b = page;
  AddRowInPlace(&b, packed, flags, row);
  return b;
}

std::string WithRowReplaced(const std::string& page, const PackedRows& packed, uint16_t slot,
                            uint16_t flags, const std::string& row) {
  std::string b = page;
  // Offsets come from the unchanged input, so rewriting slots in b does not disturb them.
  auto offset = [&page](uint16_t i) {
    return static_cast<size_t>(GetU16(page, kDataPageHeader + 2u * i) & kSlotOffsetMask);
  };
  const size_t end = slot == 0 ? page.size() : offset(static_cast<uint16_t>(slot - 1));
  const size_t start = offset(slot);
  const size_t old_size = end - start;
  // The rows after the slot move by the change in its size, towards the page's end when the
  // row shrinks; the bytes they leave are cleared.
  const size_t low = packed.low;
  // Take rows of 10, 20 and 30 bytes at 4086, 4066 and 4036, with slot 1 cut to 5 bytes: new_low
  // is 4036 + 20 - 5 = 4051, the 30 bytes of slot 2 move there, 4036 to 4050 are cleared, and the
  // new row goes to 4081.
  const size_t new_low = low + old_size - row.size();
  std::memmove(&b[new_low], page.data() + low, start - low);
  // When the row grows instead, the moved rows and the new one cover everything from new_low to
  // end, so nothing is left to clear.
  if (new_low > low) std::memset(&b[low], 0, new_low - low);
  std::memcpy(&b[end - row.size()], row.data(), row.size());
  PutU16(b, kDataPageHeader + 2u * slot, static_cast<uint16_t>((end - row.size()) | flags));
  // Later slots lie lower on the page, so they all shift by the same amount and keep their own
  // flags.
  for (uint16_t i = static_cast<uint16_t>(slot + 1); i < packed.count; ++i) {
    const uint16_t word = GetU16(page, kDataPageHeader + 2u * i);
    const size_t moved = (word & kSlotOffsetMask) + old_size - row.size();
    PutU16(b, kDataPageHeader + 2u * i,
           static_cast<uint16_t>(moved | (word & (kSlotDeleted | kSlotPointer))));
  }
  PutU16(b, DataPage::kFreeSpaceOffset,
         static_cast<uint16_t>(new_low - (kDataPageHeader + 2u * packed.count)));
  return b;
}

// The page is built in a local and moved out at the end, so a failure leaves *out as it was. One
// bad row that is not marked deleted fails the whole page.
Status RowPage::DecodeFrom(const std::string& bytes, uint32_t number, RowPage* out) {
  if (bytes.size() < kDataPageHeader || static_cast<uint8_t>(bytes[0]) != kDataPageType) {
    return Corrupt(number, "not a data page");
  }
  RowPage page;
  page.owner = GetU32(bytes, DataPage::kOwnerOffset);
  const uint16_t count = GetU16(bytes, DataPage::kRowCountOffset);
  if (kDataPageHeader + 2u * count > bytes.size()) return Corrupt(number, "too many slots");
  page.rows.resize(count);
  for (uint16_t i = 0; i < count; ++i) JET_RETURN_IF_ERROR(RowAt(bytes, number, i, &page.rows[i]));
  *out = std::move(page);
  return Status::Ok();
}

// Deleted rows count too, with their slot and the bytes they still hold, because EncodeTo writes
// them as well.
size_t RowPage::UsedBytes() const {
  size_t n = 2 * rows.size();
  for (const auto& r : rows) n += r.bytes.size();
  return n;
}

std::string RowPage::EncodeTo(size_t page_size) const {
  // The zero fill supplies the write stamp and the gap between slots and rows, both of which
  // ReadPacked requires to be zero.
  std::string b(page_size, '\0');
  b[0] = static_cast<char>(kDataPageType);
  b[1] = 0x01;
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((owner >> (8 * i)) & 0xFF);
  PutU16(b, DataPage::kRowCountOffset, static_cast<uint16_t>(rows.size()));
  size_t end = page_size;
  // Deleted rows are written like the others, so a row's slot number is its index in `rows`. The
  // rows must already satisfy Fits.
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    const size_t start = end - r.bytes.size();
    std::memcpy(&b[start], r.bytes.data(), r.bytes.size());
    // The offset and flags can share the word because offsets on a 4096-byte page stay below
    // 0x2000.
    PutU16(b, kDataPageHeader + 2 * i, static_cast<uint16_t>(start | r.flags));
    end = start;
  }
  PutU16(b, DataPage::kFreeSpaceOffset,
         static_cast<uint16_t>(end - (kDataPageHeader + 2 * rows.size())));
  return b;
}

}  // namespace jet
