// Writing a new database file: build the image, write it under a temporary name, sync, then
// move it into place without replacing anything.
#include "create/create_file.h"

#include <chrono>
#include <random>

#include "create/create_image.h"
#include "journal/journal.h"
#include "platform/file_system.h"

namespace jet::create {

namespace {

Status IoError(const std::string& path, const std::string& what, platform::Error error) {
  return Status(ErrorCode::kIo, path + ": " + what + ": " + platform::ErrorText(error));
}

Status TakenName(const std::string& path) {
  return Status(ErrorCode::kIo, path + ": a file of that name exists already; it is left as it is");
}

}  // namespace

double NowInDays() {
  using namespace std::chrono;
  // 1899-12-30 is 25569 days before 1970-01-01.
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  return 25569.0 + seconds / 86400.0;
}

Status WriteNewDatabaseFile(const std::string& path, const std::vector<TableSpec>& tables) {
  if (platform::NameTaken(path)) return TakenName(path);

  auto image = BuildDatabaseImage(tables, NowInDays());
  if (!image.ok()) return Status(image.status().code(), path + ": " + image.status().message());

  std::random_device random;
  const std::string temp =
      path + ".new-" + std::to_string(random()) + std::to_string(platform::ProcessId());
  platform::FileHandle fd = platform::kNoFile;
  if (platform::Error e = platform::Open(temp, platform::Access::kCreateNew, &fd)) {
    return IoError(temp, "cannot create the file", e);
  }
  const std::string& bytes = *image;
  platform::Error failed = platform::WriteAt(fd, bytes.data(), bytes.size(), 0);
  const char* what = "cannot write the file";
  if (failed == 0) {
    failed = platform::Sync(fd);
    what = "cannot sync the file";
  }
  platform::Close(fd);
  if (failed != 0) {
    platform::Remove(temp);
    return IoError(temp, what, failed);
  }
  // Put the file in place without ever replacing one that appeared meanwhile.
  if (platform::Error e = platform::PlaceNew(temp, path)) {
    platform::Remove(temp);
    if (platform::IsExisting(e)) return TakenName(path);
    return IoError(path, "cannot put the new file in place", e);
  }
  // A journal by this name is left from a file that is gone; its records are not this file's.
  platform::Remove(Journal::PathFor(path));
  platform::SyncFolderOf(path);
  return Status::Ok();
}

}  // namespace jet::create
