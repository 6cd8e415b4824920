// UsageMapEdit: a set of page numbers kept as a bit map in a row of a data page.
//
// The file keeps one map of its free pages (page 1, slot 0) and each table and index keeps
// a map of the pages it owns. A map row starts with its kind:
// - 0x00 (inline): a 4-byte first page number, then the bits; bit i (low bit first) stands
//   for page first + i;
// - 0x01 (reference): 4-byte numbers of map pages (type 0x05); map page k holds, after a
//   4-byte header, the bits of pages k * (page size - 4) * 8 onwards.
// A row is the pointer (page << 8) | slot.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "write/page_store.h"

namespace jet {

inline constexpr uint8_t kUsageMapPageType = 0x05;
inline constexpr uint32_t kFreePageMapRow = 1u << 8;  // page 1, slot 0

class UsageMapEdit {
 public:
  static Status Load(PageStore* store, uint32_t row, UsageMapEdit* out);
  // The file's free page map, of a file of `page_count` pages. A reference map's pointer past
  // the end of the file names no map page here: the product leaves in the last pointer's place
  // the bytes an inline map holds there (the bits of the pages past the end set), so a
  // reference row of 0x01, zeros and that tail is a map without map pages, which tracks no free
  // page. Such a pointer is kept as it is when the row is written back.
  static Status LoadFreePageMap(PageStore* store, uint32_t page_count, UsageMapEdit* out);

  bool Contains(uint32_t page) const;
  // Every page in the map, ascending.
  std::vector<uint32_t> Pages() const;
  // The highest page in the map below `limit`, if any: Pages() walked from the end.
  std::optional<uint32_t> Before(uint64_t limit) const;
  // Records `page` in the map or takes it out. An inline map moves its window to take the
  // page in, or (given `new_map_page`) becomes a reference map; a reference map gains map
  // pages through `new_map_page`. Returns false when the page cannot be recorded.
  Result<bool> Set(PageStore* store, uint32_t page, bool on,
                   const std::function<Result<uint32_t>()>& new_map_page = nullptr);

 private:
  // `pointer_limit`: a reference pointer at or past it names no map page (0: every pointer but
  // 0 names one).
  static Status Load(PageStore* store, uint32_t row, uint32_t pointer_limit, UsageMapEdit* out);
  Status StoreRow(PageStore* store);
  // Turns an inline map whose window cannot take a page into a reference map of the same row.
  Status ConvertToReference(PageStore* store,
                            const std::function<Result<uint32_t>()>& new_map_page);

  uint32_t row_ = 0;
  bool inline_ = true;
  uint32_t first_ = 0;                 // inline: the page of bit 0
  std::string bits_;                   // inline: the bit map
  std::vector<uint32_t> map_pages_;    // reference: the pointer to each map page (0: none yet)
  std::vector<std::string> map_bits_;  // reference: the bits of each map page (empty: none)
  size_t page_size_ = 0;
};

}  // namespace jet
