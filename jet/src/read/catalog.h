// The catalog: the rows of MSysObjects, the system table that lists every object of the file.
//
// Columns read here:
//   Id        Long    the object's identity; for a table, the low 24 bits are its definition page
//   ParentId  Long    the container the object is in
//   Name      Text    the object's name
//   Type      Integer 1 a local table; other values are queries, links, forms, containers...
//   Flags     Long    0x80000000 and 0x00000002 mark system tables
//   LvProp    OLE     the object's properties (see column_properties.h); read when needed
// MSysObjects' own definition is always on page 2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/column_properties.h"
#include "jet/database.h"
#include "jet/status.h"
#include "read/pager.h"

namespace jet {

struct CatalogEntry {
  static constexpr int32_t kTableType = 1;
  static constexpr uint32_t kSystemFlags = 0x80000002;
  static constexpr uint32_t kPageMask = 0x00FFFFFF;

  int32_t id = 0;
  int32_t parent_id = 0;
  std::string name;
  int32_t type = 0;
  uint32_t flags = 0;
  RowId row;  // the entry's row in MSysObjects

  bool is_table() const { return (type & 0x7FFF) == kTableType; }
  bool is_user_table() const { return is_table() && (flags & kSystemFlags) == 0; }
  // A table the file keeps for itself: flagged so, or named as the product names them ("MSys...").
  // The engine never writes one: its rows are the file's own structure.
  bool is_system_table() const;
  uint32_t table_page() const { return static_cast<uint32_t>(id) & kPageMask; }
};

struct Catalog {
  std::vector<CatalogEntry> entries;  // in catalog (table) order

  static Result<Catalog> Read(std::shared_ptr<Pager> pager);

  // The properties of the object `entry` describes, decoded from its LvProp value. A damaged
  // value gives properties whose `damage` says what was wrong (the table is then not written,
  // but stays readable); only a failure to read the file at all is an error.
  static Result<std::shared_ptr<const TableProperties>> ReadProperties(std::shared_ptr<Pager> pager,
                                                                       const CatalogEntry& entry);

  // The table called `name` (case-insensitive), user or system; nullptr when there is none.
  const CatalogEntry* FindTable(std::string_view name) const;
};

}  // namespace jet
