#include "simulator/folder_lock.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace simulator {

Outcome<FolderLock> FolderLock::acquire(const std::string& folder, Wait wait) {
  const std::string path = folder + kLockFileName;
#ifdef _WIN32
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failure{path + ": cannot be opened to lock the folder"};
  OVERLAPPED whole{};
  DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait == Wait::No ? LOCKFILE_FAIL_IMMEDIATELY : 0);
  if (!LockFileEx(file, flags, 0, 1, 0, &whole)) {
    CloseHandle(file);
    return Failure{wait == Wait::No ? std::string(kLockBusy) : path + ": cannot be locked"};
  }
  return FolderLock(reinterpret_cast<long long>(file));
#else
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return Failure{path + ": cannot be opened to lock the folder (" + std::strerror(errno) + ")"};
  int result;
  do {
    result = ::flock(fd, LOCK_EX | (wait == Wait::No ? LOCK_NB : 0));
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Failure{kLockBusy};
    return Failure{path + ": cannot be locked (" + std::strerror(error) + ")"};
  }
  return FolderLock(fd);
#endif
}

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

FolderLock::~FolderLock() {
  if (handle_ == -1) return;
#ifdef _WIN32
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  ::close(static_cast<int>(handle_));
#endif
}

}  // namespace simulator
