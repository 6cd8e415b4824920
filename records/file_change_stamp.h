// FileChangeStamp: knowing, without reading it, that a file is unchanged since it was read.
//
// A write changes a file's modification time. The time is taken from a clock that may tick
// coarsely, so a write in the same tick as a read could leave it unchanged; a stamp is therefore
// trusted only when the modification time lay well before the read began (the "racy" case of
// file-status caches). A file written recently is always read again.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

class FileChangeStamp {
 public:
  // How long before a read the file's last write must lie for the stamp to be trusted.
  static constexpr std::chrono::seconds kSettled{3};

  // Notes the file's state; call it just before reading the file.
  void takeBeforeRead(const std::string& path);
  // Forgets the stamp: the next question answers false.
  void clear() { taken_ = false; }
  // True when the file has certainly not been written since the stamp was taken.
  bool unchanged(const std::string& path) const;

 private:
  bool taken_ = false;
  bool trusted_ = false;  // the last write lay kSettled before the read
  std::filesystem::file_time_type modified_{};
  std::uintmax_t size_ = 0;
};
