// An advisory lock on a file in the simulator's folder, held by `plant` for its whole run.
//
// `clear` and `plant` are started together and may run at the same time. `plant` takes the lock
// (waiting for an earlier run to finish) before it touches any result; `clear` only tries it and
// removes nothing while someone holds it, so it can never remove what a running `plant` has
// already written. The lock file is removed when the lock is released; the operating system
// drops the lock when its process ends, also by a crash (the file then stays, harmless).
#pragma once

#include <string>
#include <utility>

#include "simulator/value_or_failure.h"

namespace simulator {

inline constexpr char kLockFileName[] = "plant.lock";

class FolderLock {
 public:
  enum class Wait { Yes, No };

  // Locks `folder` (ending in a separator). With Wait::No a lock held elsewhere gives an
  // ErrorMessage whose message is kLockBusy.
  static ValueOrFailure<FolderLock> acquire(const std::string& folder, Wait wait);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

 private:
  FolderLock(long long handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  long long handle_;  // a file descriptor, or a Windows HANDLE; -1 once moved from
  std::string path_;  // the lock file, removed on release
};

// The message text of a lock that is held by another process.
inline constexpr char kLockBusy[] = "another simulation run holds the folder";

}  // namespace simulator
