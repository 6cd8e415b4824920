// File measures without times; see file_measure.h.
#include "file_measure.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace jet {

namespace {

Result<FileIdentity> Measure(int dirfd, const char* path, int flags) {
  struct statx sx;
  if (::statx(dirfd, path, flags, STATX_INO | STATX_SIZE | STATX_NLINK, &sx) == 0) {
    return FileIdentity{static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
                        sx.stx_ino, sx.stx_size, sx.stx_nlink};
  }
  if (errno == ENOENT) return Status(ErrorCode::kNotFound, std::string("no file ") + path);
  if (errno != ENOSYS) {
    return Status(ErrorCode::kIo, std::string("cannot measure a file: ") + std::strerror(errno));
  }
  struct stat st;  // a kernel without statx
  const int r = (flags & AT_EMPTY_PATH) != 0 ? ::fstat(dirfd, &st) : ::stat(path, &st);
  if (r != 0) {
    if (errno == ENOENT) return Status(ErrorCode::kNotFound, std::string("no file ") + path);
    return Status(ErrorCode::kIo, std::string("cannot measure a file: ") + std::strerror(errno));
  }
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_nlink)};
}

}  // namespace

Result<FileIdentity> MeasureWithoutTimes(int fd) { return Measure(fd, "", AT_EMPTY_PATH); }

Result<FileIdentity> MeasurePathWithoutTimes(const std::string& path) {
  return Measure(AT_FDCWD, path.c_str(), 0);
}

std::string ResolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  return resolved ? std::string(resolved.get()) : path;
}

}  // namespace jet
