// File locks; see file_lock.h.
#include "journal/file_lock.h"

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

Result<bool> FileLocks::Try(long long offset, Kind* held, Kind kind) {
  if (platform::Error e = platform::ChangeLock(file_, static_cast<uint64_t>(offset), held, kind)) {
    return Status(ErrorCode::kIo, "cannot lock the database file: " + platform::ErrorText(e));
  }
  return *held == kind;
}

Status FileLocks::Wait(long long offset, Kind* held, Kind kind, std::chrono::milliseconds patience,
                       const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::microseconds(20);
  while (true) {
    auto got = Try(offset, held, kind);
    if (!got.ok()) return got.status();
    if (*got) return Status::Ok();
    if (std::chrono::steady_clock::now() >= deadline) {
      return Status(ErrorCode::kLocked,
                    std::string("another handle keeps the database file ") + what + "; try again");
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
}

Status FileLocks::LockWriter(std::chrono::milliseconds patience) {
  if (holds_writer()) return Status::Ok();
  return Wait(kWriterByte, &writer_, Kind::kExclusive, patience, "locked for writing");
}

Status FileLocks::LockWriterForSave(std::chrono::milliseconds patience) {
  if (holds_writer()) return Status::Ok();
  if (pages_ == Kind::kNone) {
    static_assert(kPagesByte == kWriterByte + 1, "the two bytes are locked as one range");
    bool had = false;
    if (platform::Error e =
            platform::LockRangeExclusive(file_, static_cast<uint64_t>(kWriterByte), 2, &had)) {
      return Status(ErrorCode::kIo, "cannot lock the database file: " + platform::ErrorText(e));
    }
    if (had) {
      writer_ = pages_ = Kind::kExclusive;
      together_ = true;
      return Status::Ok();
    }
  }
  return LockWriter(patience);
}

Result<bool> FileLocks::TryLockWriter() {
  if (holds_writer()) return true;
  return Try(kWriterByte, &writer_, Kind::kExclusive);
}

Result<bool> FileLocks::WriterHeldElsewhere() {
  bool locked = false;
  if (platform::Error e = platform::LockedElsewhere(file_, kWriterByte, &locked)) {
    return Status(ErrorCode::kIo,
                  "cannot query the database file's locks: " + platform::ErrorText(e));
  }
  return locked;
}

void FileLocks::UnlockWriter() {
  if (together_) {
    (void)platform::UnlockRange(file_, static_cast<uint64_t>(kWriterByte), 2);
    writer_ = pages_ = Kind::kNone;
    together_ = false;
    return;
  }
  if (writer_ == Kind::kNone) return;
  (void)Try(kWriterByte, &writer_, Kind::kNone);
  writer_ = Kind::kNone;
}

Status FileLocks::LockPagesShared(std::chrono::milliseconds patience) {
  if (pages_ != Kind::kNone) return Status::Ok();
  return Wait(kPagesByte, &pages_, Kind::kShared, patience, "busy with a save");
}

Status FileLocks::LockPagesExclusive(std::chrono::milliseconds patience) {
  if (pages_ == Kind::kExclusive) return Status::Ok();
  return Wait(kPagesByte, &pages_, Kind::kExclusive, patience, "open for reading");
}

void FileLocks::UnlockPages() {
  if (pages_ == Kind::kNone || together_) return;  // kept with the writer byte
  (void)Try(kPagesByte, &pages_, Kind::kNone);
  pages_ = Kind::kNone;
}

}  // namespace jet
