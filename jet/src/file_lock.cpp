// File locks; see file_lock.h.
#include "file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace jet {

namespace {

constexpr long long kWriterByte = 1LL << 40;
constexpr long long kPagesByte = (1LL << 40) + 1;

}  // namespace

FileLocks::~FileLocks() {
  UnlockPages();
  UnlockWriter();
}

Result<bool> FileLocks::Try(long long offset, Kind kind) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = kind == Kind::kShared ? F_RDLCK : kind == Kind::kExclusive ? F_WRLCK : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  fl.l_pid = 0;  // required for open-file-description locks
  while (fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    return Status(ErrorCode::kIo, std::string("cannot lock the database file: ") +
                                      std::strerror(errno));
  }
  return true;
}

Status FileLocks::Wait(long long offset, Kind kind, std::chrono::milliseconds patience,
                       const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::microseconds(20);
  while (true) {
    auto got = Try(offset, kind);
    if (!got.ok()) return got.status();
    if (*got) return Status::Ok();
    if (std::chrono::steady_clock::now() >= deadline) {
      return Status(ErrorCode::kLocked, std::string("another handle keeps the database file ") +
                                            what + "; try again");
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
}

Status FileLocks::LockWriter(std::chrono::milliseconds patience) {
  if (writer_) return Status::Ok();
  JET_RETURN_IF_ERROR(Wait(kWriterByte, Kind::kExclusive, patience, "locked for writing"));
  writer_ = true;
  return Status::Ok();
}

Result<bool> FileLocks::TryLockWriter() {
  if (writer_) return true;
  auto got = Try(kWriterByte, Kind::kExclusive);
  if (got.ok() && *got) writer_ = true;
  return got;
}

Result<bool> FileLocks::WriterHeldElsewhere() {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kWriterByte;
  fl.l_len = 1;
  fl.l_pid = 0;
  while (fcntl(fd_, F_OFD_GETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return Status(ErrorCode::kIo, std::string("cannot query the database file's locks: ") +
                                      std::strerror(errno));
  }
  return fl.l_type != F_UNLCK;
}

void FileLocks::UnlockWriter() {
  if (!writer_) return;
  (void)Try(kWriterByte, Kind::kNone);
  writer_ = false;
}

Status FileLocks::LockPagesShared(std::chrono::milliseconds patience) {
  if (pages_ != Kind::kNone) return Status::Ok();
  JET_RETURN_IF_ERROR(Wait(kPagesByte, Kind::kShared, patience, "busy with a save"));
  pages_ = Kind::kShared;
  return Status::Ok();
}

Status FileLocks::LockPagesExclusive(std::chrono::milliseconds patience) {
  if (pages_ == Kind::kExclusive) return Status::Ok();
  JET_RETURN_IF_ERROR(Wait(kPagesByte, Kind::kExclusive, patience, "open for reading"));
  pages_ = Kind::kExclusive;
  return Status::Ok();
}

void FileLocks::UnlockPages() {
  if (pages_ == Kind::kNone) return;
  (void)Try(kPagesByte, Kind::kNone);
  pages_ = Kind::kNone;
}

}  // namespace jet
