// FileLocks: the byte-range locks by which handles on one database file share it.
//
// The locks belong to one open handle of the file (open-file-description locks on POSIX,
// LockFileEx on Windows), so two handles in one process exclude each other as two processes
// do, and a lock goes away with its handle, also when the process dies. The locked bytes lie far
// beyond any page of the file (a Jet 4 file is at most 2 GB), so readers that do not lock are never
// blocked.
// - The writer byte: held exclusively for the whole of a save; serialises writers.
// - The pages byte: held shared while a handle reads pages, exclusively while a writer puts
//   pages into the file or plays a journal back. A reader therefore never sees half a save.
//   A save that finds both bytes free takes them in one request and holds the pages byte for
//   the whole save (LockWriterForSave).
#pragma once

#include <chrono>

#include "jet/status.h"
#include "platform/file_system.h"

namespace jet {

class FileLocks {
 public:
  explicit FileLocks(platform::FileHandle file) : file_(file) {}
  ~FileLocks();
  FileLocks(const FileLocks&) = delete;
  FileLocks& operator=(const FileLocks&) = delete;

  // Waits up to `patience` for the writer byte; kLocked when another handle keeps it.
  Status LockWriter(std::chrono::milliseconds patience);
  // LockWriter for a save, which will want the pages byte exclusively too: when both bytes are
  // free at once they are taken together in one request, and the pages byte is then kept until
  // UnlockWriter gives both back in one (UnlockPages leaves it). Readers only ask for the pages
  // byte while a save's pages may be going in, or for a check of the whole file: they wait no
  // longer than the save.
  Status LockWriterForSave(std::chrono::milliseconds patience);
  // Takes the writer byte only when it is free at once; false when another handle holds it.
  Result<bool> TryLockWriter();
  void UnlockWriter();
  bool holds_writer() const { return writer_ == Kind::kExclusive; }
  // Whether another handle holds the writer byte (asks without taking it, so it works on a
  // handle opened read-only too).
  Result<bool> WriterHeldElsewhere();

  // The pages byte: shared for reading, exclusive for writing pages; waits up to `patience`.
  Status LockPagesShared(std::chrono::milliseconds patience);
  Status LockPagesExclusive(std::chrono::milliseconds patience);
  void UnlockPages();

 private:
  using Kind = platform::Lock;
  // Moves the lock at offset, held as *held, to `kind`; true when it is had.
  Result<bool> Try(long long offset, Kind* held, Kind kind);
  Status Wait(long long offset, Kind* held, Kind kind, std::chrono::milliseconds patience,
              const char* what);

  platform::FileHandle file_;
  Kind writer_ = Kind::kNone;
  Kind pages_ = Kind::kNone;
  bool together_ = false;  // both held exclusively, taken in one request (LockWriterForSave)
};

}  // namespace jet
