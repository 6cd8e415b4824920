// The table definition page: the columns, indexes and usage maps of one table. Read by
// read/table_definition.h, made for a new file by create/create_table_def.h; a save changes its
// row count.
//
// A definition starts on its own page (the page number is the table's identity in the catalog)
// and continues on further pages when it does not fit: each page's next-page field links them.
// The parts are read as one byte string: the first page whole, then each continuation page from
// offset 8 (after its type, its free space and its next-page field).
//
// Layout of the definition (offsets into that byte string):
//   0x00  1  page type 0x02
//   0x01  1  always 1
//   0x02  2  free space on the first page
//   0x04  4  next definition page, 0 for none
//   0x08  4  length of the definition
//   0x0C  4  unknown
//   0x10  4  number of rows in the table
//   0x14  4  next autonumber value
//   0x18  1  autonumber flag
//   0x19  3  unknown
//   0x1C  4  autonumber of complex columns (not used in this format)
//   0x20  8  unknown
//   0x28  1  table type: 0x4E user table, 0x53 system table
//   0x29  2  highest column count a row may have (deleted columns keep their numbers)
//   0x2B  2  number of variable-length columns
//   0x2D  2  number of columns
//   0x2F  4  number of logical indexes
//   0x33  4  number of real (physical) indexes
//   0x37  4  row pointer to the usage map of the table's pages
//   0x3B  4  row pointer to the map of its pages with free space
//   0x3F     real index counters, 12 bytes each (4 unknown, 4 row count, 4 unknown)
//   then     column descriptors, 25 bytes each (ColumnLayout, read/table_definition.h)
//   then     column names: 2-byte byte length, then UTF-16LE
//   then     real index descriptors, 52 bytes each (RealIndexLayout, the same)
//   then     logical index descriptors, 28 bytes each (LogicalIndexLayout, the same)
//   then     logical index names: 2-byte byte length, then UTF-16LE
//   then     usage maps of long value columns: for each Memo and OLE column its number (2 bytes),
//            the row pointers of the map of its long value pages and of those with free
//            space (4 bytes each); a number 0xFFFF ends the list
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/page_format.h"

namespace jet {

// Offsets in the definition's byte string, and its fixed values.
struct TableDefPage {
  static constexpr uint8_t kType = static_cast<uint8_t>(PageType::kTableDef);
  static constexpr size_t kFreeSpaceOffset = 0x02;
  static constexpr size_t kNextPageOffset = 0x04;
  static constexpr size_t kLengthOffset = 0x08;
  static constexpr size_t kRowCountOffset = 0x10;
  static constexpr size_t kAutonumberOffset = 0x14;
  static constexpr size_t kTableTypeOffset = 0x28;
  static constexpr size_t kMaxColumnsOffset = 0x29;
  static constexpr size_t kVarColumnsOffset = 0x2B;
  static constexpr size_t kColumnCountOffset = 0x2D;
  static constexpr size_t kIndexCountOffset = 0x2F;
  static constexpr size_t kRealIndexCountOffset = 0x33;
  static constexpr size_t kUsageMapOffset = 0x37;
  static constexpr size_t kFreeSpaceMapOffset = 0x3B;
  static constexpr size_t kHeaderSize = 0x3F;
  static constexpr size_t kRealIndexCounterSize = 12;
  // Every definition page starts with its type, a 1, its free space and its next-page field;
  // continuation pages carry their part of the definition after these 8 bytes.
  static constexpr size_t kPageHeaderSize = 8;

  static constexpr uint8_t kUserTable = 0x4E;
  static constexpr uint8_t kSystemTable = 0x53;
};

}  // namespace jet
