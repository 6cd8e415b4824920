#include "records/file_change_stamp.h"

#include <system_error>

void FileChangeStamp::takeBeforeRead(const std::string& path) {
  std::error_code error;
  const auto now = std::filesystem::file_time_type::clock::now();
  modified_ = std::filesystem::last_write_time(path, error);
  if (!error) size_ = std::filesystem::file_size(path, error);
  taken_ = !error;
  trusted_ = taken_ && modified_ + kSettled < now;
}

bool FileChangeStamp::unchanged(const std::string& path) const {
  if (!taken_ || !trusted_) return false;
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (error || modified != modified_) return false;
  const auto size = std::filesystem::file_size(path, error);
  return !error && size == size_;
}
