// Opening a file and the reading operations of the Database interface.
#include "database/file_database.h"

#include "read/table_cursor.h"
#include "read/torn_read.h"
#include "util/errors.h"
#include "write/writable_table.h"

namespace jet {

Result<std::unique_ptr<Database>> Database::Open(const std::string& path, OpenMode mode) {
  Result<std::unique_ptr<FileDatabase>> db = FileDatabase::OpenFile(path, mode);
  if (!db.ok()) return db.status();
  return std::unique_ptr<Database>(std::move(*db));
}

Result<std::unique_ptr<FileDatabase>> FileDatabase::OpenFile(const std::string& path,
                                                             OpenMode mode) {
  Result<std::unique_ptr<Pager>> opened = Pager::Open(path, mode);
  if (!opened.ok()) return opened.status();
  std::shared_ptr<Pager> pager(std::move(*opened));
  // Checked before page 0 is read, so a file without one full page gets this message and not
  // whatever error the read would give.
  if (pager->page_count() == 0) {
    return FileError(ErrorCode::kNotADatabase, path,
                     "not an Access database (shorter than one 4096-byte page)");
  }
  Result<PageRef> first = pager->Read(0);
  if (!first.ok()) return first.status();
  HeaderPage header;
  JET_RETURN_IF_ERROR(HeaderPage::DecodeFrom((*first)->bytes, path, &header));
  // Pages count from 0, so a file of n pages ends at page n - 1: a count equal to
  // kCatalogTableDefPage still lacks that page.
  if (pager->page_count() <= kCatalogTableDefPage) {
    return CorruptFile(path, "the file is too short to hold the catalog (" +
                                 std::to_string(pager->page_count()) + " pages)");
  }
  std::unique_ptr<FileDatabase> db(new FileDatabase(std::move(pager), header));
  // Only the status matters here: a file whose catalog cannot be read fails to open, and a good
  // one starts with its catalog already decoded.
  Result<const Catalog*> catalog = db->CurrentCatalog();
  if (!catalog.ok()) return catalog.status();
  return db;
}

// Refreshes the pager first, then decodes the catalog only if the generation moved. The pointer
// returned is to catalog_ itself, which a later call may overwrite, so don't hold it across
// another call that gets here.
Result<const Catalog*> FileDatabase::CurrentCatalog() {
  JET_RETURN_IF_ERROR(pager_->Refresh());
  // RunSave moves catalog_generation_ on after its own save to a user table, so a run of such
  // saves does not decode the catalog each time.
  if (catalog_generation_ != pager_->generation()) {
    Result<Catalog> catalog = Catalog::Read(pager_);
    // Leaving here keeps the old catalog and its old generation, so the next call tries the read
    // again.
    if (!catalog.ok()) return catalog.status();
    catalog_ = std::move(*catalog);
    catalog_generation_ = pager_->generation();
    // The new objects read after this also make WriteTableOf rebuild its memo, since it compares
    // properties by pointer.
    properties_.clear();
  }
  return &catalog_;
}

Result<CatalogEntry> FileDatabase::FindTable(std::string_view name) {
  Result<const Catalog*> catalog = CurrentCatalog();
  if (!catalog.ok()) return catalog.status();
  const CatalogEntry* entry = (*catalog)->FindTable(name);
  if (entry == nullptr) {
    return FileError(ErrorCode::kNotFound, path(), "no table named '" + std::string(name) + "'");
  }
  // A copy, so the caller's entry outlives the next reading of the catalog.
  return *entry;
}

Result<std::vector<std::string>> FileDatabase::TableNames() {
  Result<const Catalog*> catalog = CurrentCatalog();
  if (!catalog.ok()) return catalog.status();
  std::vector<std::string> names;
  for (const CatalogEntry& e : (*catalog)->entries) {
    if (e.is_user_table()) names.push_back(e.name);
  }
  return names;
}

Result<std::shared_ptr<const TableProperties>> FileDatabase::PropertiesOf(
    const CatalogEntry& entry) {
  auto cached = properties_.find(entry.table_page());
  if (cached != properties_.end()) return cached->second;
  // Damage of the properties is kept with them, not returned: it is read again first when a
  // save went in meanwhile (it may have torn the read).
  uint64_t generation = pager_->generation();
  Result<std::shared_ptr<const TableProperties>> read = Catalog::ReadProperties(pager_, entry);
  // Only a read that succeeded but reports damage is repeated; a failed read goes straight to the
  // error return below.
  for (int retries = 0; read.ok() && !(*read)->damage.empty() && retries < kMostTornReadRetries;
       ++retries) {
    Result<bool> torn =
        SaveWentInDuring(*pager_, Status(ErrorCode::kCorrupt, (*read)->damage), generation);
    if (!torn.ok()) return torn.status();
    // No save interfered, so the damage is really in the file and is kept with the properties.
    if (!*torn) break;
    // Taken again before the new read, so the next check asks only about saves during that read.
    generation = pager_->generation();
    read = Catalog::ReadProperties(pager_, entry);
  }
  if (!read.ok()) return Status(read.status().code(), path() + ": " + read.status().message());
  // Cached even when damage is noted, so later calls get the same object until the catalog is read
  // again. Failures are not cached.
  properties_[entry.table_page()] = *read;
  return read;
}

Result<std::shared_ptr<const TableLayout>> FileDatabase::ReadLayout(std::string_view name) {
  // The lookup is inside the repeated step, so a retry starts from a refreshed catalog and not
  // from an entry found before the other save.
  return ReadUntorn(*pager_, [&]() -> Result<std::shared_ptr<const TableLayout>> {
    Result<CatalogEntry> entry = FindTable(name);
    if (!entry.ok()) return entry.status();
    Result<std::shared_ptr<const TableProperties>> properties = PropertiesOf(*entry);
    if (!properties.ok()) return properties.status();
    return TableLayout::Read(*pager_, entry->table_page(), entry->name, *properties);
  });
}

Result<TableDef> FileDatabase::GetTable(std::string_view name) {
  Result<std::shared_ptr<const TableLayout>> layout = ReadLayout(name);
  if (!layout.ok()) return layout.status();
  TableDef def = (*layout)->ToTableDef();
  Result<CatalogEntry> entry = FindTable(name);
  if (!entry.ok()) return entry.status();
  // The order picks the reason given: a system table in a file opened read-only reports the system
  // table refusal, not the mode.
  if (entry->is_system_table()) {
    def.writable = false;
    def.read_only_reason = SystemTableRefusal(entry->name);
  } else if (mode() == OpenMode::kReadOnly) {
    def.writable = false;
    def.read_only_reason = "the database was opened read-only";
  } else if (std::string refusal = WriteRefusal(**layout); !refusal.empty()) {
    def.writable = false;
    def.read_only_reason = refusal;
  }
  return def;
}

Result<std::unique_ptr<Cursor>> FileDatabase::OpenCursor(std::string_view table) {
  Result<CatalogEntry> entry = FindTable(table);
  if (!entry.ok()) return entry.status();
  // Stays empty only if the rows may be written; the cursor gets both that answer and the reason.
  std::string reason;
  if (entry->is_system_table()) {
    reason = SystemTableRefusal(entry->name);
  } else if (mode() != OpenMode::kReadWrite) {
    reason = "the database was opened read-only";
  } else {
    // The layout is needed only to ask WriteRefusal, so system tables and read-only handles skip
    // this read.
    Result<std::shared_ptr<const TableLayout>> layout = ReadLayout(entry->name);
    if (!layout.ok()) return layout.status();
    reason = WriteRefusal(**layout);
  }
  Result<std::unique_ptr<TableCursor>> cursor =
      TableCursor::Open(pager_, entry->table_page(), entry->name, reason.empty(), reason);
  if (!cursor.ok()) return cursor.status();
  return std::unique_ptr<Cursor>(std::move(*cursor));
}

}  // namespace jet
