// One atomic save; see save.h.
#include "save.h"

#include <fcntl.h>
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
  const uint64_t original_size = static_cast<uint64_t>(original_count_) * page_size_;
  const uint64_t new_size = static_cast<uint64_t>(count_) * page_size_;
  if (new_size > original_size) {
    // Room for the new pages first, so that a full disk refuses the save before it is made
    // rather than after.
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(original_size),
                  static_cast<off_t>(new_size - original_size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
      return Status(ErrorCode::kIo, std::string("no room for the database file to grow: ") +
                                        std::strerror(errno));
    }
  }
  // Readers wait from before the record is written, so that none of them reads the journal's
  // header while it changes and a save that could not take the lock is never logged.
  JET_RETURN_IF_ERROR(locks->LockPagesExclusive(kReaderPatience));
  Status done = [&]() -> Status {
    auto next = journal->Append(changed_, page_size_, new_size, fd);
    if (!next.ok()) return next.status();
    // The save is made: should what follows fail or the process die, the record is played into
    // the file at the next read or open.
    for (const auto& [page, bytes] : changed_) {
      const char* data = bytes.data();
      size_t n = bytes.size();
      off_t at = static_cast<off_t>(page) * static_cast<off_t>(page_size_);
      while (n > 0) {
        const ssize_t w = pwrite(fd, data, n, at);
        if (w < 0) {
          if (errno == EINTR) continue;
          return Status(ErrorCode::kIo, std::string("cannot write the database file (the save "
                                                    "is kept in the journal and completed at "
                                                    "the next read): ") +
                                            std::strerror(errno));
        }
        data += w;
        n -= static_cast<size_t>(w);
        at += w;
      }
    }
    JET_RETURN_IF_ERROR(journal->EndApply(fd));
    if (counter != nullptr) *counter = *next;
    return Status::Ok();
  }();
  locks->UnlockPages();
  JET_RETURN_IF_ERROR(done);
  original_count_ = count_;
  return Status::Ok();
}

}  // namespace jet
