// Usage maps: which pages belong to a table (or an index), one bit per page.
//
// A map is a row on a data page, found by a row pointer in the table definition. Its first byte
// says which of two kinds it is:
//   0x00  inline: 4 bytes first page number, then a bitmap; bit i (low bit of the first byte
//         first) set means page first + i is in use.
//   0x01  reference: a list of 4-byte page numbers of usage bitmap pages (type 0x05), 0 where
//         none is needed. Bitmap page j covers pages j * kPagesPerBitmap + i for bit i of its
//         bitmap, which starts at offset 4 of the page.
#pragma once

#include <cstdint>
#include <vector>

#include "format/page_format.h"
#include "jet/status.h"
#include "read/pager.h"

namespace jet {

struct UsageMap {
  static constexpr uint8_t kInline = 0x00;
  static constexpr uint8_t kReference = 0x01;
  // The bitmap of a usage bitmap page starts after its 4-byte header.
  static constexpr size_t kBitmapPageHeader = 4;
  static constexpr uint32_t kPagesPerBitmap = (kPageSize - kBitmapPageHeader) * 8;

  uint8_t kind = kInline;
  std::vector<uint32_t> pages;  // pages in use, ascending

  // Reads the map in the row `where`; `owner` names the table definition page for messages.
  static Status Read(Pager& pager, RowPointer where, uint32_t owner, UsageMap* out);
};

}  // namespace jet
