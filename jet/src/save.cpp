// One atomic save; see save.h.
#include "save.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace jet {

namespace {

// How long a writer waits for readers to finish the pass they are in.
constexpr std::chrono::milliseconds kReaderPatience(10000);

}  // namespace

Status Save::Read(uint32_t page, std::string* out) {
  auto it = changed_.find(page);
  if (it != changed_.end()) {
    *out = it->second;
    return Status::Ok();
  }
  if (page >= count_) {
    return Status(ErrorCode::kCorrupt, "page " + std::to_string(page) + " is past the end of the file");
  }
  if (page >= original_count_) {
    out->assign(page_size_, '\0');
    return Status::Ok();
  }
  return read_(page, out);
}

Status Save::Write(uint32_t page, const std::string& bytes) {
  if (page >= count_ || bytes.size() != page_size_) {
    return Status(ErrorCode::kCorrupt, "write of page " + std::to_string(page) + " out of range");
  }
  if (page == 0) {
    return Status(ErrorCode::kCorrupt, "refused to overwrite the file header page");
  }
  changed_[page] = bytes;
  return Status::Ok();
}

uint32_t Save::AppendPage() {
  const uint32_t page = count_++;
  changed_[page] = std::string(page_size_, '\0');
  return page;
}

Result<uint32_t> Save::Allocate(uint32_t usage_map) {
  if (allocator_ == nullptr) return AppendPage();
  return allocator_->Allocate(this, usage_map);
}

Status Save::Free(uint32_t page, uint32_t usage_map) {
  if (allocator_ == nullptr) return Status::Ok();
  return allocator_->Free(this, page, usage_map);
}

Status Save::Commit(int fd, Journal* journal, FileLocks* locks, uint64_t* counter) {
  if (changed_.empty()) return Status::Ok();
  std::vector<std::pair<uint32_t, std::string>> originals;
  for (const auto& [page, bytes] : changed_) {
    if (page >= original_count_) break;  // the map is ordered: the rest are new pages
    std::string original;
    JET_RETURN_IF_ERROR(read_(page, &original));
    if (original == bytes) continue;
    originals.emplace_back(page, std::move(original));
  }
  const uint64_t original_size = static_cast<uint64_t>(original_count_) * page_size_;
  JET_RETURN_IF_ERROR(journal->WriteHot(original_size, page_size_, originals));
  JET_RETURN_IF_ERROR(locks->LockPagesExclusive(kReaderPatience));
  Status written = [&]() -> Status {
    for (const auto& [page, bytes] : changed_) {
      const char* data = bytes.data();
      size_t n = bytes.size();
      off_t at = static_cast<off_t>(page) * static_cast<off_t>(page_size_);
      while (n > 0) {
        const ssize_t w = pwrite(fd, data, n, at);
        if (w < 0) {
          if (errno == EINTR) continue;
          return Status(ErrorCode::kIo, std::string("cannot write the database file: ") +
                                            std::strerror(errno));
        }
        data += w;
        n -= static_cast<size_t>(w);
        at += w;
      }
    }
    if (fdatasync(fd) != 0) {
      return Status(ErrorCode::kIo, std::string("cannot sync the database file: ") +
                                        std::strerror(errno));
    }
    return Status::Ok();
  }();
  if (!written.ok()) {
    // Put the originals back at once so that this handle and others keep reading the old file.
    Status back = journal->RollBack(fd);
    locks->UnlockPages();
    return back.ok() ? written : back;
  }
  auto clean = journal->MarkClean();
  locks->UnlockPages();
  if (!clean.ok()) return clean.status();
  if (counter != nullptr) *counter = *clean;
  original_count_ = count_;
  changed_.clear();
  return Status::Ok();
}

}  // namespace jet
