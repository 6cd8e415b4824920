// Writing a new database file: build the image, write it under a temporary name, sync, then
// move it into place without replacing anything.
#include "create_file.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "create_image.h"
#include "journal.h"

namespace jet::create {

namespace {

Status IoError(const std::string& path, const std::string& what, int error) {
  return Status(ErrorCode::kIo, path + ": " + what + ": " + std::strerror(error));
}

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Status SyncFolder(const std::string& path) {
  const int fd = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Ok();  // best effort: some file systems refuse to open a folder
  ::fsync(fd);
  ::close(fd);
  return Status::Ok();
}

}  // namespace

double NowInDays() {
  using namespace std::chrono;
  // 1899-12-30 is 25569 days before 1970-01-01.
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  return 25569.0 + seconds / 86400.0;
}

Status WriteNewDatabaseFile(const std::string& path, const std::vector<TableSpec>& tables) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0)
    return Status(ErrorCode::kIo, path + ": a file of that name exists already; it is left as it is");

  auto image = BuildDatabaseImage(tables, NowInDays());
  if (!image.ok()) return Status(image.status().code(), path + ": " + image.status().message());

  std::random_device random;
  const std::string temp = path + ".new-" + std::to_string(random()) + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return IoError(temp, "cannot create the file", errno);
  const std::string& bytes = *image;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return IoError(temp, "cannot write the file", error);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return IoError(temp, "cannot sync the file", error);
  }
  ::close(fd);
  // Put the file in place without ever replacing one that appeared meanwhile: rename with
  // RENAME_NOREPLACE where the file system has it, else a hard link (which fails on an
  // existing name too).
  int placed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  int error = placed == 0 ? 0 : errno;
  bool linked = false;
  if (placed != 0 && (error == EINVAL || error == ENOSYS || error == ENOTSUP)) {
    placed = ::link(temp.c_str(), path.c_str());
    error = placed == 0 ? 0 : errno;
    linked = placed == 0;
  }
  if (placed != 0) {
    ::unlink(temp.c_str());
    if (error == EEXIST)
      return Status(ErrorCode::kIo, path + ": a file of that name exists already; it is left as it is");
    return IoError(path, "cannot put the new file in place", error);
  }
  if (linked) ::unlink(temp.c_str());  // the link left the temporary name behind
  // A journal by this name is left from a file that is gone; its records are not this file's.
  ::unlink(Journal::PathFor(path).c_str());
  return SyncFolder(path);
}

}  // namespace jet::create
