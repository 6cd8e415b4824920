// The size and identity of an open file, asked without its times; the one name a file is known
// by for its journal.
//
// On file systems with fine-grained timestamps, asking for a file's times makes its next write
// stamp it anew at full resolution, and moves the stamps of every other file written after it;
// on some (ext4 without its own journal) each fdatasync then also writes the journal file's
// inode, a third disk round trip. The save path therefore measures files without their times.
//
// The system's calls live in platform/file_system.h; these give their answers as the engine's
// results.
#pragma once

#include <cstdint>
#include <string>

#include "jet/status.h"
#include "platform/file_system.h"

namespace jet {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  uint64_t names = 1;  // hard links; not part of what makes two measures the same file state
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size;
  }
};

// Tests act out a file system that comes back under another device number (the same volume
// mounted again through another device, a disk enumerated in another order) by adding `shift`
// to every device number measured here and by DeviceSeen.
void ShiftDevicesForTest(uint64_t shift);
// A device number as the engine sees it (shifted for tests).
uint64_t DeviceSeen(uint64_t device);

// kIo with the system's reason when the file cannot be measured.
Result<FileIdentity> MeasureWithoutTimes(platform::FileHandle file);
// The file a path names now (following symbolic links); kNotFound when there is none.
Result<FileIdentity> MeasurePathWithoutTimes(const std::string& path);
// The path with every symbolic link resolved, so that all the names that reach one file through
// links give one answer; the path itself when it cannot be resolved.
std::string ResolvedPath(const std::string& path);

}  // namespace jet
