#include "simulator/folder_lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace simulator {

#ifdef _WIN32
namespace {

// Whether the open `file` is the one the path names now (a removed file may still be open).
bool sameFileAsPath(HANDLE file, const std::string& path) {
  HANDLE named = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  const bool same = GetFileInformationByHandle(file, &a) && GetFileInformationByHandle(named, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

}  // namespace
#endif

// The lock file is removed by whoever releases the lock, while still holding it. A process that
// was waiting for the lock may then hold it on the removed file while a newcomer makes a new
// one: so a lock counts only once the file locked is the one at the path. On Windows a file
// about to vanish may also refuse to be opened for a moment, which a waiting acquire rides out.
ValueOrFailure<FolderLock> FolderLock::acquire(const std::string& folder, Wait wait) {
  const std::string path = folder + kLockFileName;
#ifdef _WIN32
  for (;;) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // Denied while the file is being removed: its last holder is just letting go.
      if (GetLastError() == ERROR_ACCESS_DENIED) {
        if (wait == Wait::No) return ErrorMessage{kLockBusy};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      return ErrorMessage{path + ": cannot be opened to lock the folder"};
    }
    OVERLAPPED whole{};
    DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait == Wait::No ? LOCKFILE_FAIL_IMMEDIATELY : 0);
    if (!LockFileEx(file, flags, 0, 1, 0, &whole)) {
      CloseHandle(file);
      return ErrorMessage{wait == Wait::No ? std::string(kLockBusy) : path + ": cannot be locked"};
    }
    if (sameFileAsPath(file, path)) return FolderLock(reinterpret_cast<long long>(file), path);
    CloseHandle(file);  // the file was removed by the run before: lock the one at the path
  }
#else
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
      return ErrorMessage{path + ": cannot be opened to lock the folder (" + std::strerror(errno) +
                          ")"};
    int result;
    do {
      result = ::flock(fd, LOCK_EX | (wait == Wait::No ? LOCK_NB : 0));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return ErrorMessage{kLockBusy};
      return ErrorMessage{path + ": cannot be locked (" + std::strerror(error) + ")"};
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      return FolderLock(fd, path);
    }
    ::close(fd);  // the file was removed by the run before: lock the one at the path
  }
#endif
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
  other.handle_ = -1;
}

FolderLock::~FolderLock() {
  if (handle_ == -1) return;
  // Removed before the lock is let go, so that no one can lock this file after it is gone.
#ifdef _WIN32
  DeleteFileA(path_.c_str());
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  ::unlink(path_.c_str());
  ::close(static_cast<int>(handle_));
#endif
}

}  // namespace simulator
