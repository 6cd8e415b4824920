// File measures without times; see file_measure.h.
#include "file_measure.h"

namespace jet {

namespace {

Result<FileIdentity> Identity(platform::Error error, const platform::FileInfo& info,
                              const std::string& path) {
  if (platform::IsNotFound(error)) return Status(ErrorCode::kNotFound, "no file " + path);
  if (error != 0) {
    return Status(ErrorCode::kIo, "cannot measure a file: " + platform::ErrorText(error));
  }
  return FileIdentity{info.device, info.id, info.size, info.links};
}

}  // namespace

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
