// FileDatabase: the Database of one open Jet 4 file.
//
// It owns the pager (shared with its cursors, so a cursor stays usable even after the database
// object is gone) and the decoded catalog, which it reads again whenever the pager's generation
// moved (another handle wrote).
//
// The reading side lives in file_database.cpp; the write entry points (Insert, Update, Delete,
// ReplaceRows) and DataVersion in database_writes.cpp, Check in database_check.cpp.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "format/header_page.h"
#include "jet/database.h"
#include "read/catalog.h"
#include "read/pager.h"
#include "read/table_definition.h"
#include "write/index_tree.h"

namespace jet {

class TableWriter;
struct WriteTable;

class FileDatabase : public Database {
 public:
  static Result<std::unique_ptr<FileDatabase>> OpenFile(const std::string& path, OpenMode mode);

  const std::string& path() const override { return pager_->path(); }
  OpenMode mode() const override { return pager_->mode(); }

  Result<std::vector<std::string>> TableNames() override;
  Result<TableDef> GetTable(std::string_view name) override;
  Result<std::unique_ptr<Cursor>> OpenCursor(std::string_view table) override;

  Result<RowId> Insert(std::string_view table, const NamedValues& values) override;
  Status Update(std::string_view table, RowId row, const NamedValues& changes) override;
  Status Delete(std::string_view table, RowId row) override;
  Result<std::vector<RowId>> InsertMany(std::string_view table,
                                        const std::vector<NamedValues>& rows) override;
  Result<uint64_t> InsertFrom(std::string_view table, const RowSource& next) override;
  Status DeleteAll(std::string_view table) override;
  Status ReplaceRows(std::string_view table, const std::vector<NamedValues>& rows) override;
  Result<uint64_t> DataVersion() override;
  std::vector<std::string> TakeWarnings() override;
  Result<std::vector<std::string>> Check(std::vector<std::string>* notes = nullptr) override;

  // Changes a row of a system table, which the public interface refuses: for tests that give a
  // file what the product itself would write there (a table's properties in MSysObjects).
  Status UpdateSystemRow(std::string_view table, RowId row, const NamedValues& changes);

  // For the engine's own write paths.
  Pager& pager() { return *pager_; }
  const std::shared_ptr<Pager>& shared_pager() const { return pager_; }
  const HeaderPage& header() const { return header_; }
  // The catalog, read again if another handle wrote since it was last read.
  Result<const Catalog*> CurrentCatalog();
  // The catalog entry of a user or system table, or kNotFound naming the table.
  Result<CatalogEntry> FindTable(std::string_view name);
  // The decoded definition of a table, with its properties.
  Result<std::shared_ptr<const TableLayout>> ReadLayout(std::string_view name);
  // The properties of a table: decoded once, kept until the catalog is read again (they live in
  // the catalog's rows, so they change only with it).
  Result<std::shared_ptr<const TableProperties>> PropertiesOf(const CatalogEntry& entry);

 private:
  // The write form of a table (BuildWriteTable of its definition). The last one built is kept
  // with what it was built from, and serves again while the definition differs from it only in
  // the counts saves move: single saves one after another decode the definition once.
  struct WriteTableMemo;
  Result<std::shared_ptr<const WriteTableMemo>> WriteTableOf(const CatalogEntry& entry);
  std::shared_ptr<const WriteTableMemo> write_table_;

  // Runs `write` as one save on `table`: under the writer lock, through the journal.
  // A system table is refused unless `system_table_too`.
  Status RunSave(std::string_view table, const std::function<Status(TableWriter&)>& write,
                 bool system_table_too = false);

  FileDatabase(std::shared_ptr<Pager> pager, HeaderPage header)
      : pager_(std::move(pager)), header_(header) {}

  std::shared_ptr<Pager> pager_;
  HeaderPage header_;
  Catalog catalog_;
  uint64_t catalog_generation_ = 0;
  std::map<uint32_t, std::shared_ptr<const TableProperties>> properties_;  // by definition page
  std::vector<std::string> warnings_;                                      // see TakeWarnings
  // Tables (by definition page) whose row count a save of this handle made true.
  std::set<uint32_t> counted_;
  // The index pages the last save's edits went through, with their views (see IndexViewCache):
  // the next save opens again only the pages that changed meanwhile, not the root and nodes
  // every edit goes down through.
  std::vector<std::unique_ptr<IndexViewCache>> index_views_;
};

}  // namespace jet
