// The write entry points of FileDatabase. Writing is not built yet: each refuses, changing
// nothing.
#include "errors.h"
#include "file_database.h"

namespace jet {

Result<RowId> FileDatabase::Insert(std::string_view table, const NamedValues&) {
  return FileError(ErrorCode::kUnsupported, path(),
                   "cannot insert into '" + std::string(table) + "': writing is not supported yet");
}

Status FileDatabase::Update(std::string_view table, RowId, const NamedValues&) {
  return FileError(ErrorCode::kUnsupported, path(),
                   "cannot update '" + std::string(table) + "': writing is not supported yet");
}

Status FileDatabase::Delete(std::string_view table, RowId) {
  return FileError(ErrorCode::kUnsupported, path(),
                   "cannot delete from '" + std::string(table) + "': writing is not supported yet");
}

Result<std::vector<std::string>> FileDatabase::Check() {
  return FileError(ErrorCode::kUnsupported, path(), "checking a file is not supported yet");
}

}  // namespace jet
