// The file system on POSIX systems (Linux first: open-file-description locks, statx,
// fdatasync and RWF_DSYNC, fallocate, the kernel's boot id); see file_system.h.
#include "platform/file_system.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

namespace jet::platform {

namespace {

// The seconds are widened before the multiplication, so the product is computed in 64 bits even
// where time_t is narrower: 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The narrowing loses nothing for a handle from Open, which stores an int descriptor in the wider
// FileHandle.
int Fd(FileHandle file) { return static_cast<int>(file); }

// Returns 0 in every case so that callers can end with it. It fills the times too, which the statx
// path in MeasureAt leaves at 0.
Error FromStat(const struct stat& st, FileInfo* info) {
  info->device = static_cast<uint64_t>(st.st_dev);
  info->id = static_cast<uint64_t>(st.st_ino);
  info->size = static_cast<uint64_t>(st.st_size);
  info->links = static_cast<uint64_t>(st.st_nlink);
  info->regular = S_ISREG(st.st_mode);
  info->modified_ns = Nanoseconds(st.st_mtim);
  info->changed_ns = Nanoseconds(st.st_ctim);
  return 0;
}

}  // namespace

std::string ErrorText(Error error) { return std::strerror(error); }
bool IsNotFound(Error error) { return error == ENOENT; }
bool IsExisting(Error error) { return error == EEXIST; }
bool IsInterrupted(Error error) { return error == EINTR; }
Error DiskFailure() { return EIO; }

// On failure *file is left as it was. The mode 0644 matters only when a file is made, and the
// process's umask still narrows it.
Error Open(const std::string& path, Access access, FileHandle* file) {
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (access) {
    case Access::kRead:
      flags |= O_RDONLY | O_NONBLOCK;
      break;
    case Access::kReadWrite:
      flags |= O_RDWR | O_NONBLOCK;
      break;
    case Access::kReadWriteCreate:
      flags |= O_RDWR | O_CREAT | O_NONBLOCK;
      break;
    case Access::kCreateNew:
      // O_EXCL also refuses a name held by a dangling link. The handle is write-only, so ReadAt on
      // it fails, as does asking ChangeLock for a shared lock.
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return errno;
  *file = fd;
  return 0;
}

void Close(FileHandle file) {
  // kNoFile is accepted, so a handle that was never opened can be closed too. The result of close
  // is dropped: a caller that needs its data on the disk must have called Sync before.
  if (file != kNoFile) ::close(Fd(file));
}

// pread may give fewer bytes than asked before the end of the file, so only a read of 0 ends the
// loop early. With 1000 bytes left and n = 4096, the first pass reads 1000, the second 0, and the
// call succeeds with *done = 1000.
Error ReadAt(FileHandle file, void* data, std::size_t n, uint64_t offset, std::size_t* done) {
  *done = 0;
  while (*done < n) {
    const ssize_t r = ::pread(Fd(file), static_cast<char*>(data) + *done, n - *done,
                              static_cast<off_t>(offset + *done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) break;
    *done += static_cast<std::size_t>(r);
  }
  return 0;
}

Error ReadBlocksAt(FileHandle file, uint8_t* const* blocks, std::size_t count, std::size_t each,
                   uint64_t offset, std::size_t* done) {
  // Bounds the array of parts on the stack. A larger count takes the loop below, one ReadAt per
  // block, with the same result.
  constexpr std::size_t kMostBlocks = 64;
  if (count == 0 || count > kMostBlocks) {
    *done = 0;
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t got = 0;
      if (Error e = ReadAt(file, blocks[i], each, offset + i * each, &got)) return e;
      *done += got;
      // A short block means the end of the file. Going on could count bytes of a later block after
      // a gap if the file grew meanwhile, and *done must describe one unbroken run.
      if (got < each) break;
    }
    return 0;
  }
  struct iovec parts[kMostBlocks];
  for (std::size_t i = 0; i < count; ++i) parts[i] = {blocks[i], each};
  ssize_t r;
  do {
    r = ::preadv(Fd(file), parts, static_cast<int>(count), static_cast<off_t>(offset));
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno;
  *done = static_cast<std::size_t>(r);
  // A short read that is not the end of the file: the rest block by block.
  while (*done < count * each) {
    // Finds the block where the read stopped and the place within it. With each = 4096 and *done =
    // 10000, that is block 2 at byte 1808, and ReadAt is asked for the remaining 2288 bytes.
    const std::size_t block = *done / each;
    std::size_t got = 0;
    if (Error e =
            ReadAt(file, blocks[block] + *done % each, each - *done % each, offset + *done, &got)) {
      return e;
    }
    if (got == 0) break;
    *done += got;
  }
  return 0;
}

// Repeats until the system has taken every byte. An error after a partial write leaves the earlier
// bytes written, and nothing is durable until Sync.
Error WriteAt(FileHandle file, const void* data, std::size_t n, uint64_t offset) {
  const char* bytes = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::pwrite(Fd(file), bytes, n, static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += w;
    n -= static_cast<std::size_t>(w);
    offset += static_cast<uint64_t>(w);
  }
  return 0;
}

Error Sync(FileHandle file) {
#ifdef __APPLE__
  return ::fsync(Fd(file)) == 0 ? 0 : errno;
#else
  // fdatasync may skip the file's times but does write a changed size, without which appended data
  // could not be read back.
  return ::fdatasync(Fd(file)) == 0 ? 0 : errno;
#endif
}

Error WriteDurably(FileHandle file, std::string_view first, std::string_view second,
                   uint64_t offset) {
  // iovec has no const form; the casts are sound because pwritev only reads from the parts.
  struct iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                           {const_cast<char*>(second.data()), second.size()}};
  struct iovec* next = parts;
  // An empty `second` is left out of the request. An empty `first` stays in, and the trimming loop
  // below steps over it.
  int count = second.empty() ? 1 : 2;
#ifdef RWF_DSYNC
  bool ranged = true;
#else
  bool ranged = false;
#endif
  off_t at = static_cast<off_t>(offset);
  while (count > 0) {
#ifdef RWF_DSYNC
    const ssize_t w = ranged ? ::pwritev2(Fd(file), next, count, at, RWF_DSYNC)
                             : ::pwritev(Fd(file), next, count, at);
#else
    const ssize_t w = ::pwritev(Fd(file), next, count, at);
#endif
    if (w < 0) {
      if (errno == EINTR) continue;
      // A kernel or file system without per-write syncs: write plainly, then sync the file.
      if (ranged && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
        // The failed call wrote nothing, so `next` and `at` still fit and the same parts are tried
        // again. EINVAL can have other causes; the plain write then reports them itself.
        ranged = false;
        continue;
      }
      return errno;
    }
    at += w;
    std::size_t done = static_cast<std::size_t>(w);
    // Drops the parts written whole, then trims the one written in part. With parts of 24 and 100
    // bytes and w = 60, the first is dropped, 36 bytes count against the second, and 64 remain to
    // be written.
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
  // One Sync at the end covers all the plain writes. While `ranged` holds, each pwritev2 was
  // durable on return and no sync is needed.
  if (!ranged) return Sync(file);
  return 0;
}

Error Reserve(FileHandle file, uint64_t offset, uint64_t length) {
#ifdef __linux__
  // errno is looked at only after fallocate has failed. A full disk (ENOSPC) is not among the
  // excused errors and reaches the caller.
  if (::fallocate(Fd(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                  static_cast<off_t>(length)) == 0 ||
      errno == EOPNOTSUPP || errno == ENOSYS) {
    return 0;
  }
  return errno;
#else
  (void)file, (void)offset, (void)length;
  return 0;
#endif
}

Error Resize(FileHandle file, uint64_t size) {
  return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

Error Measure(FileHandle file, FileInfo* info) {
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) return errno;
  return FromStat(st, info);
}

namespace {

// Serves both callers: with AT_EMPTY_PATH and an empty path it measures the descriptor `dirfd`
// itself; with AT_FDCWD and no flags it measures what the path names, following links.
Error MeasureAt(int dirfd, const char* path, int flags, FileInfo* info) {
#ifdef STATX_INO
  struct statx sx;
  if (::statx(dirfd, path, flags, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_NLINK, &sx) == 0) {
    // makedev joins the two halves into the form st_dev has, so a device from here compares equal
    // to one from Measure.
    info->device = static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    info->id = sx.stx_ino;
    info->size = sx.stx_size;
    info->links = sx.stx_nlink;
    info->regular = S_ISREG(sx.stx_mode);
    info->modified_ns = info->changed_ns = 0;
    return 0;
  }
  // Only a missing system call leads to the fallback; any other error, such as ENOENT, is the
  // answer itself.
  if (errno != ENOSYS) return errno;
#endif
  struct stat st;  // a kernel without statx
  const int r = (flags & AT_EMPTY_PATH) != 0 ? ::fstat(dirfd, &st) : ::stat(path, &st);
  if (r != 0) return errno;
  return FromStat(st, info);
}

}  // namespace

Error MeasureWithoutTimes(FileHandle file, FileInfo* info) {
  return MeasureAt(Fd(file), "", AT_EMPTY_PATH, info);
}

Error MeasurePathWithoutTimes(const std::string& path, FileInfo* info) {
  return MeasureAt(AT_FDCWD, path.c_str(), 0, info);
}

std::string ResolvedPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence the deleter is free.
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  return resolved ? std::string(resolved.get()) : path;
}

bool NameTaken(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself rather than its target, so a dangling link counts as taken. The
  // answer may be outdated once it is used; PlaceNew and Access::kCreateNew test and act in one
  // step.
  return ::lstat(path.c_str(), &st) == 0;
}

Error ChangeLock(FileHandle file, uint64_t offset, Lock* held, Lock wanted) {
  // fcntl moves between the kinds atomically, and leaves the old lock when it cannot.
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = wanted == Lock::kShared ? F_RDLCK : wanted == Lock::kExclusive ? F_WRLCK : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  fl.l_pid = 0;  // required for open-file-description locks
  // F_OFD_SETLK never waits. If this handle holds a shared lock, wants an exclusive one and
  // another handle also shares the byte, the call returns 0 with *held still kShared, so callers
  // must compare *held with `wanted`.
  while (::fcntl(Fd(file), F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return 0;
    return errno;
  }
  *held = wanted;
  return 0;
}

namespace {

Error SetRangeLock(FileHandle file, short type, uint64_t offset, uint64_t length, bool* had) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  // To fcntl a length of 0 means every byte from the offset on, not an empty range.
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  *had = false;
  while (::fcntl(Fd(file), F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return 0;
    return errno;
  }
  *had = true;
  return 0;
}

}  // namespace

Error LockRangeExclusive(FileHandle file, uint64_t offset, uint64_t length, bool* had) {
  return SetRangeLock(file, F_WRLCK, offset, length, had);
}

Error UnlockRange(FileHandle file, uint64_t offset, uint64_t length) {
  bool done = false;
  // Giving up a lock cannot conflict with another handle's, so `done` tells nothing the returned
  // Error does not.
  return SetRangeLock(file, F_UNLCK, offset, length, &done);
}

Error LockedElsewhere(FileHandle file, uint64_t offset, bool* locked) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  // Asks about an exclusive lock because either kind held elsewhere would block it. The kernel
  // changes l_type to F_UNLCK when nothing is in the way; this handle's own locks do not count.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  fl.l_pid = 0;
  while (::fcntl(Fd(file), F_OFD_GETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return errno;
  }
  *locked = fl.l_type != F_UNLCK;
  return 0;
}

Error Replace(const std::string& from, const std::string& to) {
  // rename works only within one file system, so both names must lie on the same one. The new name
  // survives a power loss for certain only after SyncFolderOf.
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

Error PlaceNew(const std::string& from, const std::string& to) {
  // rename with RENAME_NOREPLACE where the file system has it, else a hard link (which fails on
  // an existing name too) and the temporary name removed.
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  // Between link and unlink the file has both names, and a crash there leaves both. A failed
  // unlink is not reported, since `to` is already in place.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

Error Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // "a.mdb" gives ".", "/a.mdb" gives "/" and "/data/a.mdb" gives "/data". The root needs its own
  // case because the text before its slash is empty.
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // some file systems refuse to open a folder
  ::fsync(fd);
  ::close(fd);
}

const std::string& BootId() {
  // Read once, at the first call; later calls return the same string, and C++ makes this
  // initialisation thread-safe.
  static const std::string id = [] {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string text;
    std::getline(in, text);
    std::string bytes;
    int nibble = -1;
    for (char c : text) {
      // Characters that are not lower-case hex digits, such as the hyphens, are skipped, and
      // digits pair up across them: '3' then 'f' gives the byte 0x3f.
      const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (v < 0) continue;
      if (nibble < 0) {
        nibble = v;
      } else {
        bytes.push_back(static_cast<char>(nibble << 4 | v));
        nibble = -1;
      }
    }
    // Only 32 digits, hence 16 bytes, count as an id; an unreadable file or shorter text gives the
    // empty string.
    return bytes.size() == 16 ? bytes : std::string();
  }();
  return id;
}

void UseBinaryStandardStreams() {}  // POSIX streams are bytes already

uint64_t ProcessId() { return static_cast<uint64_t>(::getpid()); }

bool LocalTime(std::time_t t, std::tm* out) { return ::localtime_r(&t, out) != nullptr; }

}  // namespace jet::platform
