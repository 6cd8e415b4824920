// Table definitions read: the columns, indexes and usage maps of one table, as stored on its
// table definition page(s) (their layout: format/table_def_page.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/column_properties.h"
#include "format/page_format.h"
#include "format/table_def_page.h"
#include "jet/database.h"
#include "jet/status.h"
#include "read/pager.h"

namespace jet {

// One column descriptor (25 bytes):
//   +0   1  type code (ColumnType)
//   +1   4  unknown
//   +5   2  column number: its bit in the null mask; deleted columns keep theirs
//   +7   2  slot in the variable-length offset table (variable columns)
//   +9   2  column number again
//   +11  2  text: sort order; Decimal: precision (+11) and scale (+12)
//   +13  2  text: code page / sort order version
//   +15  1  flags (kFixed, kNullable, kAutonumber, ...)
//   +16  1  more flags (kCompressedText)
//   +17  4  unknown
//   +21  2  offset of the value in the fixed part of a row (fixed columns)
//   +23  2  length: bytes of a fixed value, maximum bytes of a variable one, 0 for long values
struct ColumnLayout {
  static constexpr size_t kSize = 25;
  // Flags at +15.
  static constexpr uint8_t kFixedFlag = 0x01;
  static constexpr uint8_t kNullableFlag = 0x02;
  static constexpr uint8_t kAutonumberFlag = 0x04;
  static constexpr uint8_t kReplicationFlag = 0x10;
  static constexpr uint8_t kAutoGuidFlag = 0x40;
  static constexpr uint8_t kHyperlinkFlag = 0x80;
  // Flags at +16.
  static constexpr uint8_t kCompressedTextFlag = 0x01;

  std::string name;
  uint8_t type_code = 0;      // raw type code; ColumnType when known
  uint16_t number = 0;        // +5
  uint16_t var_index = 0;     // +7
  uint16_t sort_order = 0;    // +11 (text)
  uint8_t precision = 0;      // +11 (Decimal)
  uint8_t scale = 0;          // +12 (Decimal)
  uint16_t code_page = 0;     // +13 (text)
  uint8_t flags = 0;          // +15
  uint8_t ext_flags = 0;      // +16
  uint16_t fixed_offset = 0;  // +21
  uint16_t length = 0;        // +23

  bool fixed() const { return (flags & kFixedFlag) != 0; }
  ColumnType type() const { return static_cast<ColumnType>(type_code); }
  bool known_type() const;
  // Bytes a fixed value of this column takes in the row (the length field for fixed text).
  uint16_t fixed_size() const;
};

// One real index descriptor (52 bytes):
//   +0   4  unknown
//   +4  30  ten (column number 2 bytes, order 1 byte) pairs; number 0xFFFF = unused,
//           order 1 ascending, 0 descending
//   +34  4  row pointer to the index's usage map
//   +38  4  first page of the index tree
//   +42  4  unknown (whatever was in memory when the product wrote it)
//   +46  1  flags (kUniqueFlag, kIgnoreNullsFlag, kRequiredFlag)
//   +47  5  unknown
struct RealIndexLayout {
  static constexpr size_t kSize = 52;
  static constexpr size_t kMaxColumns = 10;
  static constexpr uint16_t kNoColumn = 0xFFFF;
  static constexpr uint8_t kUniqueFlag = 0x01;
  static constexpr uint8_t kIgnoreNullsFlag = 0x02;
  static constexpr uint8_t kRequiredFlag = 0x08;

  struct Column {
    uint16_t number = 0;  // column number (ColumnLayout::number)
    bool ascending = true;
  };
  std::vector<Column> columns;
  uint32_t row_count = 0;   // from the counters before the columns
  RowPointer usage_map;     // +34
  uint32_t first_page = 0;  // +38
  uint8_t flags = 0;        // +46
};

// One logical index descriptor (28 bytes):
//   +0   4  unknown
//   +4   4  index number
//   +8   4  the real index that holds its entries
//   +12  1  relationship: type of the other table's index
//   +13  4  relationship: the other table's index number, -1 for none
//   +17  4  relationship: the other table's definition page
//   +21  1  relationship: cascade updates
//   +22  1  relationship: cascade deletes
//   +23  1  kind: 1 primary key, 2 foreign key (a relationship's index)
//   +24  4  unknown
struct LogicalIndexLayout {
  static constexpr size_t kSize = 28;
  static constexpr uint8_t kPrimaryKind = 0x01;
  static constexpr uint8_t kForeignKind = 0x02;

  std::string name;
  uint32_t number = 0;
  uint32_t real_index = 0;
  uint8_t kind = 0;
  int32_t related_index = -1;
  uint32_t related_table_page = 0;
};

// The maps of one long value column's pages, from the end of the definition.
struct LongValueMapsLayout {
  uint16_t column_number = 0;
  RowPointer usage_map;
  RowPointer free_space_map;
};

struct TableLayout {
  // Access allows 255 columns in a table; a definition claiming more is damaged.
  static constexpr uint16_t kMaxColumns = 256;

  std::string name;
  uint32_t page = 0;            // first definition page: the table's identity
  std::vector<uint32_t> pages;  // every definition page, in chain order
  std::vector<uint8_t> bytes;   // the definition read as one byte string
  uint32_t row_count = 0;
  uint32_t next_autonumber = 0;
  uint8_t table_type = 0;
  uint16_t max_columns = 0;
  uint16_t var_columns = 0;
  RowPointer usage_map;       // pages of the table
  RowPointer free_space_map;  // pages with free space
  // The long value columns that have maps of their own (a definition may list none).
  std::vector<LongValueMapsLayout> long_value_maps;
  std::vector<ColumnLayout> columns;  // in column order (by column number)
  std::vector<RealIndexLayout> real_indexes;
  std::vector<LogicalIndexLayout> indexes;
  // One past the furthest byte any fixed column reaches in the fixed part of a row.
  uint32_t fixed_area_end = 0;

  // The table's properties (from its catalog row), when they were loaded with the definition;
  // they give the columns their defaults and rules.
  std::shared_ptr<const TableProperties> properties;

  // Reads and decodes the definition starting on `page`, with the table's `properties` if given.
  static Result<std::shared_ptr<const TableLayout>> Read(
      Pager& pager, uint32_t page, std::string name,
      std::shared_ptr<const TableProperties> properties = nullptr);

  // The first definition page's bytes with the counts a save moves blanked (rows, the next
  // autonumber, each real index's distinct keys): two definitions alike in these read alike but
  // for those counts. Empty when the definition goes on over more pages.
  static std::string WithoutCounts(const Page& first);

  // The public form: columns (with the defaults and rules of the properties), indexes and the
  // row count.
  TableDef ToTableDef() const;
  // Position in `columns` of the column with column number `number`, or -1.
  int PositionOfNumber(uint16_t number) const;
};

}  // namespace jet
