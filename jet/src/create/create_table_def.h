// The table definition page of a table in a new file: its columns, its indexes and where its
// page usage maps are.
#pragma once

#include <string>
#include <vector>

#include "format/page_format.h"
#include "jet/status.h"
#include "jet/value.h"
#include "util/coding.h"

namespace jet::create {

// A row pointer as the format stores it: data page in the upper 24 bits, row in the lower 8.
inline uint32_t RowPointer(uint32_t page, uint8_t row) { return (page << 8) | row; }

// Column flags and extended flags of a column block.
inline constexpr uint8_t kColumnFixed = 0x01;       // stored in the fixed part of the row
inline constexpr uint8_t kColumnUpdatable = 0x02;   // set on every column
inline constexpr uint8_t kColumnAutoLong = 0x04;    // Long Integer numbered by the engine
inline constexpr uint8_t kColumnHidden = 0x10;      // maintained by the engine (system tables)
inline constexpr uint8_t kColumnSid = 0x20;         // holds a security identifier
inline constexpr uint8_t kColumnCompressed = 0x01;  // extended: text may be stored compressed

// Index flags of a real index.
inline constexpr uint8_t kIndexUnique = 0x01;
inline constexpr uint8_t kIndexIgnoreNulls = 0x02;
inline constexpr uint8_t kIndexRequired = 0x08;
inline constexpr uint8_t kIndexNewFormat = 0x80;  // set on every index a Jet 4 engine writes

struct NewColumn {
  std::string name;
  ColumnType type = ColumnType::kText;
  uint16_t number = 0;        // position in the row
  uint16_t var_index = 0;     // variable columns: slot in the row's offset table
  uint16_t fixed_offset = 0;  // fixed columns: offset in the fixed part of the row
  uint16_t length = 0;        // bytes of a fixed value, maximum bytes of a variable one
  uint16_t misc = 0x0409;     // text: sort order; Decimal: precision and scale
  uint8_t flags = kColumnUpdatable;
  uint8_t ext_flags = 0;
  bool fixed() const { return (flags & kColumnFixed) != 0; }
};

struct NewIndexColumn {
  uint16_t column_number = 0;
  bool ascending = true;
};

// One index: a real index (the key and its pages) with one logical index (name, kind).
struct NewIndex {
  std::string name;
  std::vector<NewIndexColumn> columns;  // at most 10
  uint8_t flags = kIndexNewFormat;
  bool primary = false;
  uint32_t first_page = 0;  // the root page of the index
  uint32_t usage_map = 0;   // row pointer of the index's page usage map
};

// The usage maps of one long value (Memo, OLE) column.
struct LongValueMaps {
  uint16_t column_number = 0;
  uint32_t usage_map = 0;
  uint32_t free_map = 0;
};

struct NewTableDef {
  bool system = false;
  uint32_t row_count = 0;
  std::vector<NewColumn> columns;  // in the order the definition lists them
  std::vector<NewIndex> indexes;
  uint32_t usage_map = 0;  // row pointer: the pages that hold the table's rows
  uint32_t free_map = 0;   // row pointer: those of them with free space
  std::vector<LongValueMaps> long_value_maps;

  uint16_t VariableColumnCount() const;
};

// The definition page of `table`. kUnsupported when the
// definition does not fit one page (very wide tables).
Result<PageImage> EncodeTableDefPage(const NewTableDef& table, const std::string& table_name);

}  // namespace jet::create
