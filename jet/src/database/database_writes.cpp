// The write entry points of FileDatabase: each is one save, serialised with other writers by
// the file's writer lock and made atomic by the journal (see save.h, journal.h). DataVersion
// lives here too: it is how readers learn that some save happened.
#include <chrono>
#include <functional>
#include <new>
#include <vector>

#include "database/file_database.h"
#include "util/errors.h"
#include "write/page_allocator.h"
#include "write/save.h"
#include "write/table_writer.h"
#include "write/writable_table.h"

namespace jet {

namespace {

// How long a save waits for another handle's save to finish.
constexpr std::chrono::milliseconds kWriterPatience(10000);

Status Named(const std::string& path, Status s) {
  if (s.ok()) return s;
  return FileError(s.code(), path, s.message());
}

}  // namespace

struct FileDatabase::WriteTableMemo {
  uint32_t page = 0;
  std::string name;
  std::shared_ptr<const TableProperties> properties;
  std::string definition;  // TableLayout::WithoutCounts of its first page
  WriteTable table;
};

Result<std::shared_ptr<const FileDatabase::WriteTableMemo>> FileDatabase::WriteTableOf(
    const CatalogEntry& entry) {
  Result<std::shared_ptr<const TableProperties>> properties = PropertiesOf(entry);
  if (!properties.ok()) return properties.status();
  Result<PageRef> first = pager_->Read(entry.table_page());
  std::string definition = first.ok() ? TableLayout::WithoutCounts(**first) : std::string();
  const std::shared_ptr<const WriteTableMemo>& kept = write_table_;
  if (kept && !definition.empty() && kept->page == entry.table_page() && kept->name == entry.name &&
      kept->properties == *properties && kept->definition == definition) {
    return kept;
  }
  // Read afresh; the reading names whatever is wrong with the definition.
  Result<std::shared_ptr<const TableLayout>> layout = ReadLayout(entry.name);
  if (!layout.ok()) return layout.status();
  auto memo = std::make_shared<WriteTableMemo>();
  memo->page = entry.table_page();
  memo->name = entry.name;
  memo->properties = (*layout)->properties;
  memo->definition = std::move(definition);
  memo->table = BuildWriteTable(**layout);
  write_table_ = memo;
  return std::shared_ptr<const WriteTableMemo>(std::move(memo));
}

Status FileDatabase::RunSave(std::string_view table,
                             const std::function<Status(TableWriter&)>& write,
                             bool system_table_too) {
  if (mode() != OpenMode::kReadWrite) {
    return FileError(ErrorCode::kReadOnly, path(), "the database was opened read-only");
  }
  Pager& pager = *pager_;
  JET_RETURN_IF_ERROR(Named(path(), pager.locks().LockWriterForSave(kWriterPatience)));
  bool made = false;  // the save is in the journal
  auto run = [&]() -> Status {
    JET_RETURN_IF_ERROR(pager.BeginSave());
    Result<CatalogEntry> entry = FindTable(table);
    if (!entry.ok()) return entry.status();
    if (entry->is_system_table() && !system_table_too) {
      return FileError(ErrorCode::kReadOnly, path(), SystemTableRefusal(entry->name));
    }
    Result<std::shared_ptr<const WriteTableMemo>> built = WriteTableOf(*entry);
    if (!built.ok()) return built.status();
    const WriteTable& target = (*built)->table;
    Save save(kPageSize, pager.page_count(), [&pager](uint32_t page, std::string* out) -> Status {
      Result<PageRef> ref = pager.Read(page);
      if (!ref.ok()) return ref.status();
      out->assign(reinterpret_cast<const char*>((*ref)->bytes), kPageSize);
      return Status::Ok();
    });
    save.set_look([&pager](uint32_t page,
                           const std::function<void(std::string_view)>& look) -> Status {
      Result<PageRef> ref = pager.Read(page);
      if (!ref.ok()) return ref.status();
      look(std::string_view(reinterpret_cast<const char*>((*ref)->bytes), kPageSize));
      return Status::Ok();
    });
    FileAllocator allocator;
    save.set_allocator(&allocator);
    TableWriter writer(&save, &allocator, target);
    writer.StartFromViews(std::move(index_views_));
    const bool first_save_on_table = !counted_.count(target.definition_page);
    if (first_save_on_table) JET_RETURN_IF_ERROR(Named(path(), writer.CountRowsAfresh()));
    JET_RETURN_IF_ERROR(Named(path(), write(writer)));
    JET_RETURN_IF_ERROR(Named(path(), writer.Finish()));
    uint64_t counter = 0;
    // Saves touch the catalog only through UpdateSystemRow, and no other writer can save while
    // this one holds the writer lock: a catalog read since the last refresh stays true after any
    // other save.
    const bool catalog_current =
        catalog_generation_ == pager.generation() && !entry->is_system_table();
    JET_RETURN_IF_ERROR(
        Named(path(), save.Commit(pager.fd(), &pager.journal(), &pager.locks(), &counter)));
    made = true;
    index_views_ = writer.TakeViews();
    counted_.insert(target.definition_page);
    if (!save.unfinished().empty()) {
      warnings_.push_back(path() + ": " + save.unfinished());
      return pager.AfterUnfinishedSave();
    }
    JET_RETURN_IF_ERROR(pager.AfterOwnSave(counter, save.changed(), save.page_count()));
    if (catalog_current) catalog_generation_ = pager.generation();
    return Status::Ok();
  };
  Status result;
  try {
    result = run();
  } catch (const std::bad_alloc&) {
    // Running out of memory while the save is built leaves the file as it was; after the save
    // is made, only this handle's view of the file is in doubt.
    if (made) {
      result = pager.AfterUnfinishedSave();
    } else {
      result =
          FileError(ErrorCode::kIo, path(), "not enough memory for the save; nothing was written");
    }
  }
  pager.EndSave();
  pager.locks().UnlockWriter();
  return result;
}

Result<RowId> FileDatabase::Insert(std::string_view table, const NamedValues& values) {
  RowId id;
  JET_RETURN_IF_ERROR(RunSave(table, [&](TableWriter& w) -> Status {
    auto placed = w.Insert(values);
    if (!placed.ok()) return placed.status();
    id = *placed;
    return Status::Ok();
  }));
  return id;
}

Status FileDatabase::Update(std::string_view table, RowId row, const NamedValues& changes) {
  return RunSave(table, [&](TableWriter& w) { return w.Update(row, changes); });
}

Status FileDatabase::UpdateSystemRow(std::string_view table, RowId row,
                                     const NamedValues& changes) {
  return RunSave(
      table, [&](TableWriter& w) { return w.Update(row, changes); }, true);
}

Status FileDatabase::Delete(std::string_view table, RowId row) {
  return RunSave(table, [&](TableWriter& w) { return w.Delete(row); });
}

Result<std::vector<RowId>> FileDatabase::InsertMany(std::string_view table,
                                                    const std::vector<NamedValues>& rows) {
  std::vector<RowId> ids;
  JET_RETURN_IF_ERROR(RunSave(table, [&](TableWriter& w) -> Status {
    ids.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      auto placed = w.Insert(rows[i]);
      if (!placed.ok()) {
        return Status(placed.status().code(),
                      "row " + std::to_string(i + 1) + " of " + std::to_string(rows.size()) + ": " +
                          placed.status().message() + "; no row is written");
      }
      ids.push_back(*placed);
    }
    return Status::Ok();
  }));
  return ids;
}

Result<uint64_t> FileDatabase::InsertFrom(std::string_view table, const RowSource& next) {
  uint64_t inserted = 0;
  JET_RETURN_IF_ERROR(RunSave(table, [&](TableWriter& w) -> Status {
    NamedValues row;
    for (;;) {
      row.clear();
      Result<bool> more = next(&row);
      if (!more.ok()) return more.status();
      if (!*more) return Status::Ok();
      Result<RowId> placed = w.Insert(row);
      if (!placed.ok()) return placed.status();
      ++inserted;
    }
  }));
  return inserted;
}

Status FileDatabase::DeleteAll(std::string_view table) {
  return RunSave(table, [&](TableWriter& w) { return w.DeleteAll(); });
}

Status FileDatabase::ReplaceRows(std::string_view table, const std::vector<NamedValues>& rows) {
  return RunSave(table, [&](TableWriter& w) -> Status {
    JET_RETURN_IF_ERROR(w.DeleteAll());
    for (size_t i = 0; i < rows.size(); ++i) {
      Result<RowId> placed = w.Insert(rows[i]);
      if (!placed.ok()) {
        return Status(placed.status().code(),
                      "row " + std::to_string(i + 1) + " of the " + std::to_string(rows.size()) +
                          " rows for table " + std::string(table) + " was refused (" +
                          placed.status().message() + "); no row was changed");
      }
    }
    return Status::Ok();
  });
}

std::vector<std::string> FileDatabase::TakeWarnings() {
  std::vector<std::string> taken;
  taken.swap(warnings_);
  return taken;
}

Result<uint64_t> FileDatabase::DataVersion() {
  // Refresh drops the cache (and moves the generation on) whenever the journal's change counter,
  // the file's size or its times moved; this handle's own saves move it as well.
  JET_RETURN_IF_ERROR(Named(path(), pager_->Refresh()));
  return pager_->generation();
}

}  // namespace jet
