// The system tables of a new file: MSysObjects (the catalog), MSysACEs (permissions),
// MSysQueries and MSysRelationships, with the columns and indexes the product gives them.
#pragma once

#include <string>
#include <vector>

#include "create/create_table_def.h"

namespace jet::create {

// Fixed ids of the catalog's rows. A table's id is its definition page.
inline constexpr int32_t kRootId = 0x0F000000;  // parent of the containers
inline constexpr int32_t kTablesContainerId = 0x0F000001;
inline constexpr int32_t kDatabasesContainerId = 0x0F000002;
inline constexpr int32_t kRelationshipsContainerId = 0x0F000003;
inline constexpr int32_t kMSysDbId = 0x10000000;

// Catalog object types.
inline constexpr int16_t kTypeTable = 1;
inline constexpr int16_t kTypeDatabase = 2;
inline constexpr int16_t kTypeContainer = 3;

inline constexpr uint32_t kSystemObjectFlag = 0x80000000;

// Column numbers of MSysObjects that the creator fills.
enum CatalogColumn : uint16_t {
  kCatalogId = 0,
  kCatalogParentId = 1,
  kCatalogName = 2,
  kCatalogType = 3,
  kCatalogDateCreate = 4,
  kCatalogDateUpdate = 5,
  kCatalogFlags = 7,
  kCatalogLvProp = 14,
  kCatalogColumnCount = 17,
};

struct SystemTable {
  std::string name;
  uint32_t page = 0;  // its definition page
  NewTableDef def;    // page numbers and map pointers still to fill
};

// The four system tables, on definition pages 2 to 5, in that order; MSysObjects first.
std::vector<SystemTable> SystemTables();

}  // namespace jet::create
