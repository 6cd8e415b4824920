// One atomic save; see save.h.
#include "write/save.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "journal/file_measure.h"
#include "journal/io_fault.h"
#include "journal/page_changes.h"
#include "platform/file_system.h"
#include "util/coding.h"
#include "util/invariant.h"

namespace jet {

namespace {

// How long a writer waits for readers to finish the pass they are in.
constexpr std::chrono::milliseconds kReaderPatience(10000);

}  // namespace

Status Save::Read(uint32_t page, std::string* out) {
  if (const HeldPage* held = held_.Find(page)) {
    *out = *held->bytes;
    return Status::Ok();
  }
  if (page >= count_) {
    return Status(ErrorCode::kCorrupt,
                  "page " + std::to_string(page) + " is past the end of the file");
  }
  if (page >= original_count_) {
    out->assign(page_size_, '\0');
    return Status::Ok();
  }
  return read_(page, out);
}

Status Save::LookAtFilePage(uint32_t page,
                            const std::function<void(std::string_view)>& look) {
  if (look_) return look_(page, look);
  std::string copy;
  JET_RETURN_IF_ERROR(read_(page, &copy));
  look(copy);
  return Status::Ok();
}

Status Save::SameAs(uint32_t page, const std::string& bytes, bool* same) {
  if (const HeldPage* held = held_.Find(page)) {
    *same = *held->bytes == bytes;
    return Status::Ok();
  }
  if (page >= count_ || page >= original_count_) return PageStore::SameAs(page, bytes, same);
  return LookAtFilePage(page, [&](std::string_view now) { *same = now == bytes; });
}

uint64_t Save::NextStamp() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

std::string* Save::Hold(uint32_t page) {
  HeldPage& held = held_.At(page);
  if (held.bytes == nullptr) {
    held.bytes = &changed_[page];
  }
  held.stamp = NextStamp();
  return held.bytes;
}

const std::string* Save::Held(uint32_t page, uint64_t* stamp) {
  const HeldPage* held = held_.Find(page);
  if (held == nullptr) return nullptr;
  *stamp = held->stamp;
  return held->bytes;
}

std::string* Save::HeldToChange(uint32_t page, uint64_t* stamp) {
  std::string* bytes = ChangedPage(page);
  if (bytes != nullptr) *stamp = held_.Find(page)->stamp;
  return bytes;
}

Status Save::Writable(uint32_t page, const std::string& bytes) const {
  if (page >= count_ || bytes.size() != page_size_) {
    return Status(ErrorCode::kCorrupt, "write of page " + std::to_string(page) + " out of range");
  }
  if (page == 0) {
    return Status(ErrorCode::kCorrupt, "refused to overwrite the file header page");
  }
  return Status::Ok();
}

Status Save::Write(uint32_t page, const std::string& bytes) {
  JET_RETURN_IF_ERROR(Writable(page, bytes));
  *Hold(page) = bytes;
  return Status::Ok();
}

Status Save::WriteTaking(uint32_t page, std::string* bytes) {
  JET_RETURN_IF_ERROR(Writable(page, *bytes));
  Hold(page)->swap(*bytes);
  return Status::Ok();
}

uint32_t Save::AppendPage() {
  const uint32_t page = count_++;
  Hold(page)->assign(page_size_, '\0');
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

Status Save::Commit(platform::FileHandle fd, Journal* journal, FileLocks* locks,
                    uint64_t* counter) {
  JET_INVARIANT(locks->holds_writer());
  if (changed_.empty()) return Status::Ok();
  const uint64_t original_size = static_cast<uint64_t>(original_count_) * page_size_;
  const uint64_t new_size = static_cast<uint64_t>(count_) * page_size_;
  // What differs from the file: the journal logs only that, and only those pages are written.
  std::string changes;
  // About what a save of whole new pages logs: a big save's log is not grown by doubling.
  changes.reserve(changed_.size() * (page_size_ + 16));
  uint32_t pages = 0;
  std::vector<const std::pair<const uint32_t, std::string>*> to_write;
  std::string zeros;  // what a page past the file's old end is diffed against
  // For each changed page, what the journal needs to tell this file's page from another's.
  std::string sums;
  for (const auto& entry : changed_) {
    bool differs = false;
    auto diff = [&](std::string_view before) {
      differs = AppendPageChange(entry.first, before, entry.second, &changes);
      if (!differs) return;
      const PageSums sum = SumPage(before, entry.second);
      char bytes[16];
      PutU64(AsBytes(bytes), sum.before);
      PutU64(AsBytes(bytes + 8), sum.after);
      sums.append(bytes, sizeof bytes);
    };
    if (entry.first < original_count_) {
      JET_RETURN_IF_ERROR(LookAtFilePage(entry.first, diff));
    } else {
      zeros.resize(page_size_, '\0');
      diff(zeros);
    }
    if (differs) {
      ++pages;
      to_write.push_back(&entry);
    }
  }
  if (pages == 0 && new_size == original_size) {
    changed_.clear();
    held_.clear();
    if (counter != nullptr) {
      auto now = journal->ReadCounter();
      if (!now.ok()) return now.status();
      *counter = *now;
    }
    return Status::Ok();
  }
  if (new_size > original_size) {
    // Room for the new pages first, so that a full disk refuses the save before it is made
    // rather than after.
    if (platform::Error e = platform::Reserve(fd, original_size, new_size - original_size)) {
      return Status(ErrorCode::kIo,
                    "no room for the database file to grow: " + platform::ErrorText(e));
    }
  }
  // Readers wait from before the record is written, so that none of them reads the journal's
  // header while it changes and a save that could not take the lock is never logged.
  JET_RETURN_IF_ERROR(locks->LockPagesExclusive(kReaderPatience));
  auto make = [&]() -> Status {
    Status trouble;
    auto next = journal->Append(changes, pages, page_size_, new_size, fd, &trouble, sums);
    if (!next.ok()) return next.status();
    // The save is made: should what follows fail or the process die, the record is played into
    // the file at the next read or open.
    if (counter != nullptr) *counter = *next;
    try {
      FinishMadeSave(fd, journal, trouble, to_write, original_size, new_size);
    } catch (const std::bad_alloc&) {
      journal->ForgetApply();
      unfinished_ =
          "the save is made, but memory ran out before it was all in the file; it is "
          "kept in the journal and completed at the next read or open";
    }
    return Status::Ok();
  };
  Status done;
  try {
    done = make();
  } catch (...) {
    locks->UnlockPages();  // readers are not kept waiting by a save that never came
    throw;
  }
  locks->UnlockPages();
  JET_RETURN_IF_ERROR(done);
  original_count_ = count_;
  return Status::Ok();
}

void Save::FinishMadeSave(
    platform::FileHandle fd, Journal* journal, Status trouble,
    const std::vector<const std::pair<const uint32_t, std::string>*>& to_write,
    uint64_t original_size, uint64_t new_size) {
  auto failed = [](const char* what, platform::Error error) {
    return Status(ErrorCode::kIo,
                  std::string("cannot ") + what + ": " + platform::ErrorText(error));
  };
  for (size_t i = 0; trouble.ok() && i < to_write.size(); ++i) {
    const std::string& page = to_write[i]->second;
    const uint64_t at = static_cast<uint64_t>(to_write[i]->first) * page_size_;
    const platform::Error e = IoFails(IoStep::kDatabaseWrite)
                                  ? platform::DiskFailure()
                                  : platform::WriteAt(fd, page.data(), page.size(), at);
    if (e != 0) trouble = failed("write the database file", e);
  }
  // New pages left all zero are not written; the file still takes its new size.
  if (trouble.ok() && new_size > original_size) {
    auto measured = MeasureWithoutTimes(fd);
    if (!measured.ok()) {
      trouble = Status(ErrorCode::kIo,
                       "cannot measure the database file: " + measured.status().message());
    } else if (measured->size < new_size) {
      if (platform::Error e = platform::Resize(fd, new_size)) {
        trouble = failed("lengthen the database file", e);
      }
    }
  }
  if (trouble.ok()) trouble = journal->EndApply(fd);
  if (trouble.ok()) return;
  // The file may lack part of the save: it is completed from the journal now, or else by the
  // next handle that reads.
  journal->ForgetApply();
  Status completed = journal->PlayBack(fd, nullptr);
  unfinished_ = "the save is made, but " + trouble.message() +
                (completed.ok() ? "; it was completed from the journal"
                                : "; it is kept in the journal and completed at the next "
                                  "read or open (" +
                                      completed.message() + ")");
}

}  // namespace jet
