// A durable write of one range; see durable_write.h.
#include "durable_write.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace jet {

int WriteDurably(int fd, std::string_view first, std::string_view second, off_t at) {
  struct iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                           {const_cast<char*>(second.data()), second.size()}};
  struct iovec* next = parts;
  int count = second.empty() ? 1 : 2;
  bool ranged = true;
  while (count > 0) {
    const ssize_t w = ranged ? pwritev2(fd, next, count, at, RWF_DSYNC) : pwritev(fd, next, count, at);
    if (w < 0) {
      if (errno == EINTR) continue;
      // A kernel or file system without per-write syncs: write plainly, then sync the file.
      if (ranged && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
        ranged = false;
        continue;
      }
      return errno;
    }
    at += w;
    size_t done = static_cast<size_t>(w);
    while (count > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
  if (!ranged && fdatasync(fd) != 0) return errno;
  return 0;
}

}  // namespace jet
