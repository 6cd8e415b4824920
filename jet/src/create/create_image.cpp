// Building the image of a new database file.
//
// Page plan, as the product lays out a new file:
//   0      the header page
//   1      the free page map (a set bit: page not in use)
//   2..5   definitions of MSysObjects, MSysACEs, MSysQueries, MSysRelationships
//   6      the page usage maps of the system tables and their indexes
//   7..13  the root (leaf) pages of the system tables' seven indexes
//   14     the catalog's rows (MSysObjects)
// then the usage map page(s) of the user tables, then each user table's definition page
// followed by the root pages of its indexes, then any further catalog pages.
// Every table starts with its rows (the catalog's alone has rows) and its indexes in place, so
// the file reads back whole in any reader and needs no repair before the first write.
#include "create/create_image.h"

#include <algorithm>

#include "create/create_catalog.h"
#include "create/create_header.h"
#include "create/create_pages.h"
#include "create/create_row.h"
#include "create/create_user_table.h"
#include "format/index_key.h"
#include "format/index_page.h"

namespace jet::create {

namespace {

constexpr uint32_t kFreeMapPage = 1;
constexpr uint32_t kSystemMapPage = 6;
constexpr uint32_t kFirstSystemIndexPage = 7;
constexpr uint32_t kFirstCatalogPage = 14;
constexpr uint32_t kFirstUserPage = 15;

// One table of the new file, system or user, with its pages.
struct PlannedTable {
  std::string name;
  uint32_t page = 0;
  NewTableDef def;
  std::vector<uint32_t> data_pages;
};

// Rows of usage maps, handed out page by page.
class MapRows {
 public:
  MapRows(uint32_t first_page, size_t rows_per_page)
      : page_(first_page), per_page_(rows_per_page) {}
  uint32_t Next(std::string row) {
    if (rows_.size() == per_page_) Flush();
    rows_.push_back(std::move(row));
    return RowPointer(page_, static_cast<uint8_t>(rows_.size() - 1));
  }
  // Moves on to the following page.
  void Flush() {
    if (!rows_.empty()) done_.push_back({page_, rows_});
    rows_.clear();
    ++page_;
  }
  std::vector<std::pair<uint32_t, std::vector<std::string>>> pages() {
    if (!rows_.empty()) {
      done_.push_back({page_, rows_});
      rows_.clear();
    }
    return done_;
  }

 private:
  uint32_t page_;
  size_t per_page_;
  std::vector<std::string> rows_;
  std::vector<std::pair<uint32_t, std::vector<std::string>>> done_;
};

constexpr size_t kMapRowSize = 69;  // kind, first page, 64 bytes of bits
constexpr size_t kMapRowsPerPage = (kPageSize - 14) / (kMapRowSize + 2);

size_t MapRowsOf(const NewTableDef& def) {
  size_t long_columns = 0;
  for (const NewColumn& c : def.columns)
    if (c.type == ColumnType::kMemo || c.type == ColumnType::kOle) ++long_columns;
  return 2 + 2 * long_columns + def.indexes.size();
}

// Gives `table` its usage maps: rows, free space, each long value column (by number), each
// index (in index order). Index root pages must be set already.
Status AssignMaps(PlannedTable& table, MapRows& maps) {
  auto usage = EncodeUsageMap(table.data_pages);
  if (!usage.ok()) return usage.status();
  table.def.usage_map = maps.Next(*usage);
  table.def.free_map = maps.Next(*usage);  // every data page still has room
  std::vector<const NewColumn*> long_columns;
  for (const NewColumn& c : table.def.columns)
    if (c.type == ColumnType::kMemo || c.type == ColumnType::kOle) long_columns.push_back(&c);
  std::sort(long_columns.begin(), long_columns.end(),
            [](const NewColumn* a, const NewColumn* b) { return a->number < b->number; });
  std::vector<LongValueMaps> by_number;
  const std::string empty = *EncodeUsageMap({});
  for (const NewColumn* c : long_columns) {
    LongValueMaps m;
    m.column_number = c->number;
    m.usage_map = maps.Next(empty);
    m.free_map = maps.Next(empty);
    by_number.push_back(m);
  }
  // The definition lists them in the order of its columns.
  table.def.long_value_maps.clear();
  for (const NewColumn& c : table.def.columns)
    for (const LongValueMaps& m : by_number)
      if (m.column_number == c.number) table.def.long_value_maps.push_back(m);
  for (NewIndex& index : table.def.indexes) {
    auto map = EncodeUsageMap({index.first_page});
    if (!map.ok()) return map.status();
    index.usage_map = maps.Next(*map);
  }
  return Status::Ok();
}

// The catalog's two indexes: (ParentId, Name) and Id.
const std::vector<KeyColumn> kParentIdNameKey = {{ColumnType::kLong, true, "ParentId"},
                                                 {ColumnType::kText, true, "Name"}};
const std::vector<KeyColumn> kIdKey = {{ColumnType::kLong, true, "Id"}};

struct CatalogRow {
  int32_t id;
  int32_t parent;
  std::string name;
  int16_t type;
  uint32_t flags;
  std::string properties = "";  // LvProp, when not empty
};

}  // namespace

Result<std::string> BuildDatabaseImage(const std::vector<TableSpec>& tables, double created_days) {
  JET_RETURN_IF_ERROR(CheckTableNames(tables));
  std::vector<PlannedTable> planned;
  for (SystemTable& s : SystemTables()) planned.push_back({s.name, s.page, std::move(s.def), {}});
  uint32_t next_index_page = kFirstSystemIndexPage;
  for (PlannedTable& t : planned)
    for (NewIndex& index : t.def.indexes) index.first_page = next_index_page++;

  std::vector<PlannedTable> users;
  std::vector<std::string> properties;  // of each user table
  size_t user_map_rows = 0;
  for (const TableSpec& wanted : tables) {
    auto laid = LayOutUserTable(wanted);
    if (!laid.ok()) return laid.status();
    user_map_rows += MapRowsOf(laid->def);
    users.push_back({laid->name, 0, std::move(laid->def), {}});
    properties.push_back(std::move(laid->properties));
  }
  const uint32_t user_map_pages =
      static_cast<uint32_t>((user_map_rows + kMapRowsPerPage - 1) / kMapRowsPerPage);
  uint32_t next_page = kFirstUserPage + user_map_pages;
  for (PlannedTable& t : users) {
    t.page = next_page++;
    for (NewIndex& index : t.def.indexes) index.first_page = next_page++;
  }

  // The catalog: the three containers, the database object, the system tables, the user tables.
  std::vector<CatalogRow> catalog = {
      {kTablesContainerId, kRootId, "Tables", kTypeContainer, kSystemObjectFlag},
      {kDatabasesContainerId, kRootId, "Databases", kTypeContainer, kSystemObjectFlag},
      {kRelationshipsContainerId, kRootId, "Relationships", kTypeContainer, kSystemObjectFlag},
      {kMSysDbId, kDatabasesContainerId, "MSysDb", kTypeDatabase, kSystemObjectFlag},
  };
  for (const PlannedTable& t : planned)
    catalog.push_back(
        {static_cast<int32_t>(t.page), kTablesContainerId, t.name, kTypeTable, kSystemObjectFlag});
  for (size_t i = 0; i < users.size(); ++i)
    catalog.push_back({static_cast<int32_t>(users[i].page), kTablesContainerId, users[i].name,
                       kTypeTable, 0, properties[i]});

  PlannedTable& objects = planned[0];
  std::vector<PageImage> catalog_pages;
  uint32_t page_count = next_page;
  std::vector<IndexEntry> by_parent_name;
  std::vector<IndexEntry> by_id;
  {
    auto encoder = NewRowEncoder::For(objects.def.columns);
    if (!encoder.ok()) return encoder.status();
    DataPageBuilder page(objects.page);
    uint32_t page_number = kFirstCatalogPage;
    uint32_t extra_catalog_pages = 0;
    for (const CatalogRow& r : catalog) {
      std::vector<Value> values(kCatalogColumnCount);
      values[kCatalogId] = Value::Int(r.id);
      values[kCatalogParentId] = Value::Int(r.parent);
      values[kCatalogName] = Value::Text(r.name);
      values[kCatalogType] = Value::Int(r.type);
      values[kCatalogDateCreate] = Value::DateTime(created_days);
      values[kCatalogDateUpdate] = Value::DateTime(created_days);
      values[kCatalogFlags] = Value::Int(static_cast<int64_t>(r.flags));
      if (!r.properties.empty()) values[kCatalogLvProp] = Value::Bytes(r.properties);
      auto row = encoder->Encode(values);
      if (!row.ok())
        return Status(row.status().code(), "catalog row " + r.name + ": " + row.status().message());
      if (!page.Add(*row)) {
        catalog_pages.push_back(page.Finish());
        objects.data_pages.push_back(page_number);
        page = DataPageBuilder(objects.page);
        page_number = next_page + extra_catalog_pages++;  // further pages go at the end
        page.Add(*row);
      }
      const auto slot = static_cast<uint8_t>(page.row_count() - 1);
      auto by_name_key =
          EncodeIndexKey(kParentIdNameKey, {values[kCatalogParentId], values[kCatalogName]});
      if (!by_name_key.ok())
        return Status(by_name_key.status().code(),
                      "table " + r.name + ": " + by_name_key.status().message());
      by_parent_name.push_back({*by_name_key, page_number, slot});
      by_id.push_back({*EncodeIndexKey(kIdKey, {values[kCatalogId]}), page_number, slot});
    }
    catalog_pages.push_back(page.Finish());
    objects.data_pages.push_back(page_number);
    objects.def.row_count = static_cast<uint32_t>(catalog.size());
    page_count += extra_catalog_pages;
  }
  std::sort(by_parent_name.begin(), by_parent_name.end());
  std::sort(by_id.begin(), by_id.end());

  MapRows system_maps(kSystemMapPage, kMapRowsPerPage);
  for (PlannedTable& t : planned) JET_RETURN_IF_ERROR(AssignMaps(t, system_maps));
  auto system_map_pages = system_maps.pages();
  if (system_map_pages.size() != 1)
    return Status(ErrorCode::kUnsupported, "the system tables' usage maps overflow their page");
  MapRows user_maps(kFirstUserPage, kMapRowsPerPage);
  for (PlannedTable& t : users) JET_RETURN_IF_ERROR(AssignMaps(t, user_maps));

  std::vector<PageImage> pages(page_count);
  pages[0] = EncodeHeaderPage(created_days);
  {
    DataPageBuilder free_map(kFreeMapPage);
    free_map.Add(EncodeFreePageMap(page_count));
    free_map.Add(std::string(kMapRowSize, '\0'));  // the second map, empty in a new file
    pages[kFreeMapPage] = free_map.Finish();
  }
  auto write_maps =
      [&](const std::vector<std::pair<uint32_t, std::vector<std::string>>>& map_pages) {
        for (const auto& [number, rows] : map_pages) {
          DataPageBuilder page(0);  // usage map rows belong to no table
          for (const std::string& row : rows) page.Add(row);
          pages[number] = page.Finish();
        }
      };
  write_maps(system_map_pages);
  write_maps(user_maps.pages());
  for (size_t i = 0; i < catalog_pages.size(); ++i) pages[objects.data_pages[i]] = catalog_pages[i];

  auto write_table = [&](const PlannedTable& t) -> Status {
    auto def = EncodeTableDefPage(t.def, t.name);
    if (!def.ok()) return def.status();
    pages[t.page] = *def;
    for (const NewIndex& index : t.def.indexes) {
      IndexPage leaf;
      leaf.table_page = t.page;
      if (&t == &planned[0]) leaf.entries = index.name == "Id" ? by_id : by_parent_name;
      if (!leaf.Fits(kPageSize))
        return Status(ErrorCode::kUnsupported, "too many tables: the catalog's index " +
                                                   index.name + " does not fit one page");
      pages[index.first_page] = leaf.EncodeTo(kPageSize);
    }
    return Status::Ok();
  };
  for (const PlannedTable& t : planned) JET_RETURN_IF_ERROR(write_table(t));
  for (const PlannedTable& t : users) JET_RETURN_IF_ERROR(write_table(t));
  if (page_count > kInlineMapPages)
    return Status(ErrorCode::kUnsupported, "too many tables for a new file's page maps");

  std::string image;
  image.reserve(static_cast<size_t>(page_count) * kPageSize);
  for (PageImage& p : pages) {
    if (p.empty()) p.assign(kPageSize, '\0');
    image += p;
  }
  return image;
}

}  // namespace jet::create
