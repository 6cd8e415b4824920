// File measures without times; see file_measure.h.
#include "file_measure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace jet {

Result<FileIdentity> MeasureWithoutTimes(int fd) {
  struct statx sx;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_SIZE, &sx) == 0) {
    return FileIdentity{static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
                        sx.stx_ino, sx.stx_size};
  }
  if (errno != ENOSYS) {
    return Status(ErrorCode::kIo, std::string("cannot measure a file: ") + std::strerror(errno));
  }
  struct stat st;  // a kernel without statx
  if (::fstat(fd, &st) != 0) {
    return Status(ErrorCode::kIo, std::string("cannot measure a file: ") + std::strerror(errno));
  }
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<uint64_t>(st.st_size)};
}

}  // namespace jet
