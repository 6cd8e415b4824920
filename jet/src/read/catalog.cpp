// Reading MSysObjects with the ordinary table scan.
#include "read/catalog.h"

#include "format/text_codec.h"
#include "read/table_cursor.h"
#include "util/errors.h"

namespace jet {

Result<Catalog> Catalog::Read(std::shared_ptr<Pager> pager) {
  const std::string path = pager->path();
  Result<std::unique_ptr<TableCursor>> opened =
      TableCursor::Open(pager, kCatalogTableDefPage, "MSysObjects", false, "the catalog");
  if (!opened.ok()) return opened.status();
  TableCursor& cursor = **opened;
  const TableDef& def = cursor.table();
  const int id_col = def.ColumnIndex("Id");
  const int parent_col = def.ColumnIndex("ParentId");
  const int name_col = def.ColumnIndex("Name");
  const int type_col = def.ColumnIndex("Type");
  const int flags_col = def.ColumnIndex("Flags");
  if (id_col < 0 || name_col < 0 || type_col < 0 || flags_col < 0) {
    return CorruptPage(path, kCatalogTableDefPage,
                       "the catalog (MSysObjects) lacks its Id, Name, Type or Flags column");
  }
  Catalog catalog;
  for (; !cursor.at_end();) {
    CatalogEntry entry;
    int64_t v = 0;
    if (cursor.GetInt(id_col, &v)) entry.id = static_cast<int32_t>(v);
    if (parent_col >= 0 && cursor.GetInt(parent_col, &v)) entry.parent_id = static_cast<int32_t>(v);
    if (cursor.GetInt(type_col, &v)) entry.type = static_cast<int32_t>(v);
    if (cursor.GetInt(flags_col, &v)) entry.flags = static_cast<uint32_t>(v);
    Result<Value> name = cursor.Get(name_col);
    if (!name.ok()) return name.status();
    entry.name = name->text();
    entry.row = cursor.row_id();
    catalog.entries.push_back(std::move(entry));
    JET_RETURN_IF_ERROR(cursor.MoveNext());
  }
  return catalog;
}

Result<std::shared_ptr<const TableProperties>> Catalog::ReadProperties(std::shared_ptr<Pager> pager,
                                                                       const CatalogEntry& entry) {
  auto damaged = [&](const Status& s) -> Result<std::shared_ptr<const TableProperties>> {
    // A failure of the system to read is no damage of the blob: it is reported, not kept.
    if (s.code() == ErrorCode::kIo) return s;
    auto properties = std::make_shared<TableProperties>();
    properties->damage = s.message();
    return std::shared_ptr<const TableProperties>(std::move(properties));
  };
  Result<std::unique_ptr<TableCursor>> opened =
      TableCursor::Open(pager, kCatalogTableDefPage, "MSysObjects", false, "the catalog");
  if (!opened.ok()) return opened.status();
  TableCursor& cursor = **opened;
  const int column = cursor.table().ColumnIndex("LvProp");
  if (column < 0) return std::make_shared<const TableProperties>();
  if (Status moved = cursor.MoveTo(entry.row); !moved.ok()) return damaged(moved);
  Result<Value> blob = cursor.Get(column);
  if (!blob.ok()) {
    return damaged(Status(
        blob.status().code(),
        "table " + entry.name + ": its properties cannot be read: " + blob.status().message()));
  }
  Result<TableProperties> parsed =
      TableProperties::Parse(blob->is_null() ? "" : blob->text(), entry.name);
  if (!parsed.ok()) return damaged(parsed.status());
  return std::make_shared<const TableProperties>(std::move(*parsed));
}

bool CatalogEntry::is_system_table() const {
  return is_table() &&
         ((flags & kSystemFlags) != 0 ||
          (name.size() >= 4 && NamesEqual(std::string_view(name).substr(0, 4), "MSys")));
}

const CatalogEntry* Catalog::FindTable(std::string_view name) const {
  for (const CatalogEntry& e : entries) {
    if (e.is_table() && NamesEqual(e.name, name)) return &e;
  }
  return nullptr;
}

}  // namespace jet
