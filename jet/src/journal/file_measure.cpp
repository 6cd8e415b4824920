// File measures without times; see file_measure.h.
#include "journal/file_measure.h"

#include <atomic>

namespace jet {

namespace {

std::atomic<uint64_t> device_shift{0};

Result<FileIdentity> Identity(platform::Error error, const platform::FileInfo& info,
                              const std::string& path) {
  if (platform::IsNotFound(error)) return Status(ErrorCode::kNotFound, "no file " + path);
  if (error != 0) {
    return Status(ErrorCode::kIo, "cannot measure a file: " + platform::ErrorText(error));
  }
  return FileIdentity{DeviceSeen(info.device), info.id, info.size, info.links};
}

}  // namespace

void ShiftDevicesForTest(uint64_t shift) { device_shift = shift; }

uint64_t DeviceSeen(uint64_t device) {
  return device + device_shift.load(std::memory_order_relaxed);
}

Result<FileIdentity> MeasureWithoutTimes(platform::FileHandle file) {
  platform::FileInfo info;
  return Identity(platform::MeasureWithoutTimes(file, &info), info, "");
}

Result<FileIdentity> MeasurePathWithoutTimes(const std::string& path) {
  platform::FileInfo info;
  return Identity(platform::MeasurePathWithoutTimes(path, &info), info, path);
}

std::string ResolvedPath(const std::string& path) { return platform::ResolvedPath(path); }

}  // namespace jet
