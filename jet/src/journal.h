// Journal: the rollback journal that makes a save all or nothing.
//
// It lives beside the database as "<file>-journal" and stays there between saves: its header
// also carries the change counter by which every handle notices another's save.
//
// A save (under the writer lock) goes:
//   1. WriteHot: the original bytes of every page the save changes, and the file's original
//      size, go into the journal, with a checksum; the header says "hot"; the journal is synced.
//   2. The new pages go into the database file, which is synced.
//   3. MarkClean: the header says "clean" and the counter goes up by one.
// If the process dies in step 2, the hot journal is found at the next open (or the next read
// of any handle) and played back: the originals go back and the file is cut to its old size,
// so the save is absent. If it dies in step 1, the checksum does not match, the database was
// not touched yet, and the journal is ignored.
//
// Header (little-endian): magic "OSTJRNL1" (8), change counter (8), state 0 clean / 1 hot (4),
// page size (4), original file size (8), page count (4), checksum of what follows the header
// and of the fields before it (8); then per page: its number (4) and its original bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jet/status.h"

namespace jet {

class Journal {
 public:
  // Opens (read-write: creating it when missing) the journal of `database_path`.
  static Result<std::unique_ptr<Journal>> Open(const std::string& database_path, bool writable);
  ~Journal();

  const std::string& path() const { return path_; }

  // The change counter; 0 for a journal that has never seen a save.
  Result<uint64_t> ReadCounter();
  // Whether the journal holds a save that did not finish (hot, checksum sound).
  Result<bool> IsHot();

  Status WriteHot(uint64_t original_size, size_t page_size,
                  const std::vector<std::pair<uint32_t, std::string>>& originals);
  // Marks the save done; returns the new counter.
  Result<uint64_t> MarkClean();
  // Plays a hot journal back into `database_fd` and marks it clean; nothing when not hot.
  Status RollBack(int database_fd);

 private:
  Journal(std::string path, int fd, bool writable) : path_(std::move(path)), fd_(fd), writable_(writable) {}
  struct Header;
  Result<bool> ReadHeader(Header* out);
  Status WriteHeader(const Header& header);

  std::string path_;
  int fd_ = -1;
  bool writable_ = false;
};

}  // namespace jet
