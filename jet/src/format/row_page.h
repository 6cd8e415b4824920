// RowPage: the rows of one data page (type 0x01), for reading and rewriting them.
//
// Layout (Jet 4): 0x00 type 0x01, 0x01 always 0x01, 0x02 free bytes (2), 0x04 owning table
// definition page, or "LVAL" on a long-value page (4), 0x08 write stamp (4), 0x0C number of
// slots (2), 0x0E the slots (2 bytes each). A slot holds the offset of its row in the low 13
// bits and two flags: 0x4000 alone marks a row that is only a 4-byte pointer to where its data
// moved (an overflow row), 0x8000 alone the moved data (reached only through its pointer), and
// both together a deleted row. Readers that skip every slot with 0x4000 and read every other
// one see deleted rows as gone only when both flags are set, so a delete always sets both.
// Rows lie from the end of the page downwards in slot order: a row ends where the row of the
// slot before it starts (slot 0 ends at the page end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/data_page.h"
#include "jet/status.h"

namespace jet {

inline constexpr uint16_t kSlotDeleted = 0x8000;  // with kSlotPointer: deleted; alone: moved data
inline constexpr uint16_t kSlotPointer = 0x4000;
inline constexpr uint16_t kSlotDeletedRow =
    kSlotDeleted | kSlotPointer;  // how a delete marks a slot
inline constexpr uint16_t kSlotOffsetMask = 0x1FFF;
inline constexpr size_t kDataPageHeader = DataPage::kSlotTableOffset;  // where the slots start

struct PageRow {
  uint16_t flags = 0;  // kSlotDeleted and kSlotPointer
  std::string bytes;   // the row (or the 4-byte pointer)
  // Not a live row of its own: deleted, or data reached through an overflow pointer.
  bool deleted() const { return (flags & kSlotDeleted) != 0; }
  // An overflow pointer (when not deleted).
  bool pointer() const { return (flags & kSlotPointer) != 0; }
};

class RowPage {
 public:
  uint32_t owner = 0;  // table definition page (or the "LVAL" tag)
  std::vector<PageRow> rows;

  static Status DecodeFrom(const std::string& bytes, uint32_t number, RowPage* out);
  // The bytes the rows and slots take.
  size_t UsedBytes() const;
  bool Fits(size_t page_size) const { return kDataPageHeader + UsedBytes() <= page_size; }
  // Writes the page with its rows packed from the end, in slot order.
  std::string EncodeTo(size_t page_size) const;
};

// A data page in the form EncodeTo writes, read without decoding its rows.
struct PackedRows {
  uint16_t count = 0;  // slots
  size_t low = 0;      // where the lowest row starts (the page's end when it has no row bytes)
};
// Whether `page` is byte for byte what EncodeTo writes for the rows DecodeFrom reads from it
// (rows packed from the end in slot order, nothing else set); its layout in *out.
bool ReadPacked(const std::string& page, PackedRows* out);
// A packed page (see ReadPacked) with `row` in a new last slot: what EncodeTo writes for its
// decoded rows with that row pushed. The caller has checked that it fits.
std::string WithRowAdded(const std::string& page, const PackedRows& packed, uint16_t flags,
                         const std::string& row);
// The same on the page's own bytes.
void AddRowInPlace(std::string* page, const PackedRows& packed, uint16_t flags,
                   const std::string& row);

// A packed page with the row of slot `slot` (< packed.count) given new flags and bytes: what
// EncodeTo writes for its decoded rows with that row so changed. The caller has checked that
// the rows still fit (kDataPageHeader + 2 * count + their bytes <= the page size).
std::string WithRowReplaced(const std::string& page, const PackedRows& packed, uint16_t slot,
                            uint16_t flags, const std::string& row);

// Reads a slot's row straight from page bytes, without decoding the page.
Status RowAt(const std::string& page, uint32_t number, uint16_t slot, PageRow* out);

}  // namespace jet
