// The size and identity of an open file, asked without its times.
//
// On file systems with fine-grained timestamps, asking for a file's times makes its next write
// stamp it anew at full resolution, and moves the stamps of every other file written after it;
// on some (ext4 without its own journal) each fdatasync then also writes the journal file's
// inode, a third disk round trip. The save path therefore measures files without their times.
#pragma once

#include <cstdint>

#include "jet/status.h"

namespace jet {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  bool operator==(const FileIdentity&) const = default;
};

// kIo with the system's reason when the file cannot be measured.
Result<FileIdentity> MeasureWithoutTimes(int fd);

}  // namespace jet
