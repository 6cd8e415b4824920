// Pager: page reads at positions, a bounded direct-mapped cache, and change detection by the
// journal's change counter and the file's size and times.
#include "read/pager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "journal/file_measure.h"
#include "platform/file_system.h"
#include "util/errors.h"
#include "util/invariant.h"

namespace jet {

namespace {

const char* TypeName(PageType type) {
  switch (type) {
    case PageType::kHeader:
      return "header";
    case PageType::kData:
      return "data";
    case PageType::kTableDef:
      return "table definition";
    case PageType::kIndexNode:
      return "index";
    case PageType::kIndexLeaf:
      return "index leaf";
    case PageType::kUsageBitmap:
      return "usage bitmap";
  }
  return "unknown";
}

// A file that ends inside a page lost its end: every page the engine writes is whole, so the
// file is damaged. A file shorter than one page is left to say it is not a database.
Status WholePages(const std::string& path, uint64_t size) {
  if (size < kPageSize || size % kPageSize == 0) return Status::Ok();
  return CorruptFile(path, "the file is " + std::to_string(size) +
                               " bytes long, not a whole number of its " +
                               std::to_string(kPageSize) +
                               "-byte pages: its last page is cut "
                               "short (damaged)");
}

}  // namespace

Pager::Pager(std::string path, OpenMode mode, platform::FileHandle fd)
    : path_(std::move(path)),
      mode_(mode),
      fd_(fd),
      cache_(kCacheSlots),
      last_way_(kCacheSets) {}

Pager::~Pager() {
  // A writer leaving puts every save onto the disk and empties the journal, so that a file
  // copied or restored after the program ends has no records waiting beside it.
  if (mode_ == OpenMode::kReadWrite && opened_ && journal_ && locks_ && !locks_->holds_writer()) {
    auto mine = locks_->TryLockWriter();
    if (mine.ok() && *mine) {
      if (locks_->LockPagesExclusive(std::chrono::milliseconds(500)).ok()) {
        (void)journal_->Checkpoint(fd_);
        locks_->UnlockPages();
      }
      locks_->UnlockWriter();
    }
  }
  locks_.reset();
  platform::Close(fd_);
}

Result<std::unique_ptr<Pager>> Pager::Open(const std::string& path, OpenMode mode) {
  // Opened without blocking, so that a FIFO or a device by that name is refused rather than
  // waited on; a regular file reads and writes as ever.
  platform::FileHandle fd = platform::kNoFile;
  if (platform::Error e = platform::Open(
          path,
          mode == OpenMode::kReadWrite ? platform::Access::kReadWrite : platform::Access::kRead,
          &fd)) {
    const ErrorCode code = platform::IsNotFound(e) ? ErrorCode::kNotFound : ErrorCode::kIo;
    return FileError(code, path, "cannot open: " + platform::ErrorText(e));
  }
  std::unique_ptr<Pager> pager(new Pager(path, mode, fd));
  platform::FileInfo info;
  if (platform::Error e = platform::MeasureWithoutTimes(fd, &info)) {
    return FileError(ErrorCode::kIo, path, "cannot measure: " + platform::ErrorText(e));
  }
  if (!info.regular) {
    return FileError(ErrorCode::kNotADatabase, path, "not a regular file");
  }
  // Before the journal is looked at: a damaged file is neither read nor written, not even to
  // complete a save.
  JET_RETURN_IF_ERROR(WholePages(path, info.size));
  auto journal = Journal::Open(path, mode == OpenMode::kReadWrite);
  if (!journal.ok()) return journal.status();
  pager->journal_ = std::move(*journal);
  pager->locks_ = std::make_unique<FileLocks>(fd);
  JET_RETURN_IF_ERROR(pager->RecoverIfAbandoned());
  auto counter = pager->journal_->ReadCounter();
  if (!counter.ok()) return counter.status();
  pager->seen_counter_ = *counter;
  JET_RETURN_IF_ERROR(pager->Measure());
  pager->opened_ = true;
  return pager;
}

Status Pager::RecoverIfAbandoned() {
  auto need = journal_->MayNeedPlayBack(fd_);
  if (!need.ok()) return need.status();
  if (!*need) return Status::Ok();
  // A live writer holds the writer lock for the whole of its save. A handle opened read-only
  // locks and plays back through a descriptor of its own that can write, when the file lets it.
  platform::FileHandle fd = fd_;
  std::unique_ptr<FileLocks> own_locks;
  FileLocks* locks = locks_.get();
  if (mode_ != OpenMode::kReadWrite) {
    if (platform::Open(path_, platform::Access::kReadWrite, &fd) != 0) {
      auto alive = locks_->WriterHeldElsewhere();
      if (!alive.ok()) return alive.status();
      if (*alive) return Status::Ok();
      // Compares only: an error when the file lacks a save the journal holds.
      Status compared = journal_->PlayBack(fd_, nullptr);
      if (compared.ok() || compared.code() == ErrorCode::kCorrupt) return compared;
      return FileError(ErrorCode::kReadOnly, path_,
                       "a save was left unfinished and must be completed, but the file cannot "
                       "be opened for writing");
    }
    own_locks = std::make_unique<FileLocks>(fd);
    locks = own_locks.get();
  }
  Status s = Status::Ok();
  const bool already_writing = locks->holds_writer();  // a save of this handle asks
  auto mine = already_writing ? Result<bool>(true) : locks->TryLockWriter();
  if (!mine.ok()) {
    s = mine.status();
  } else if (*mine) {
    s = locks->LockPagesExclusive(std::chrono::seconds(10));
    if (s.ok()) {
      auto writable = Journal::Open(path_, true);
      s = writable.ok() ? (*writable)->PlayBack(fd, nullptr) : writable.status();
      locks->UnlockPages();
    }
    if (!already_writing) locks->UnlockWriter();
  }
  own_locks.reset();
  if (fd != fd_) platform::Close(fd);
  return s;
}

Status Pager::BeginSave() {
  JET_INVARIANT(locks_->holds_writer());
  in_save_ = false;
  journal_->EndSave();
  auto moved = journal_->Follow();
  if (!moved.ok()) return FileError(moved.status().code(), path_, moved.status().message());
  if (*moved) JET_RETURN_IF_ERROR(TakeChanges());
  // Each pass measures the file and reads the journal's header; one that finds a save to
  // complete, or the file changed, does that and looks again. A later look finds the file as
  // this handle then knows it, unless someone writes it without the journal meanwhile: after
  // the last pass the save measures and reads for itself, as when no pass had looked.
  constexpr int kLastPass = 2;
  for (int pass = 0;; ++pass) {
    // With its times when the timed check is due (see Refresh).
    const bool timed = std::chrono::steady_clock::now() - last_timed_check_ >= kTimedCheckEvery;
    platform::FileInfo info;
    const platform::Error e =
        timed ? platform::Measure(fd_, &info) : platform::MeasureWithoutTimes(fd_, &info);
    if (e != 0)
      return FileError(ErrorCode::kIo, path_, "cannot measure: " + platform::ErrorText(e));
    JET_RETURN_IF_ERROR(WholePages(path_, info.size));
    if (info.links > 1) {
      return FileError(ErrorCode::kReadOnly, path_,
                       "the file has " + std::to_string(info.links) +
                           " names (hard links); it is written only through a single name, "
                           "since saves through another name would not share its journal");
    }
    if (pass == 0) JET_RETURN_IF_ERROR(StillAtPath(info));
    uint64_t counter = 0;
    const FileIdentity now{DeviceSeen(info.device), info.id, info.size, info.links};
    auto applying = journal_->BeginSave(now, &counter);
    if (!applying.ok()) {
      return FileError(applying.status().code(), path_, applying.status().message());
    }
    if (*applying) {
      // With the writer lock held, a save still being applied belongs to a writer that died
      // (or to a save of this handle whose pages could not all be written): it is completed.
      JET_RETURN_IF_ERROR(locks_->LockPagesExclusive(std::chrono::seconds(10)));
      Status completed = journal_->PlayBack(fd_, nullptr);
      locks_->UnlockPages();
      if (!completed.ok()) return FileError(completed.code(), path_, completed.message());
      if (pass < kLastPass) continue;
      JET_RETURN_IF_ERROR(TakeChanges());
      break;  // the save reads the journal's header itself
    }
    if (timed) last_timed_check_ = std::chrono::steady_clock::now();
    bool same = counter == seen_counter_ && static_cast<int64_t>(info.size) == seen_size_;
    if (same && timed) {
      if (seen_mtime_ns_ < 0) {
        // The times after this handle's own save, not asked for then.
        seen_mtime_ns_ = info.modified_ns;
        seen_ctime_ns_ = info.changed_ns;
      }
      same = info.modified_ns == seen_mtime_ns_ && info.changed_ns == seen_ctime_ns_;
    }
    if (same) break;
    journal_->EndSave();
    JET_RETURN_IF_ERROR(counter != seen_counter_ ? TakeChanges() : FollowAndTakeChanges());
    if (pass == kLastPass) break;  // the save reads the journal's header itself
  }
  in_save_ = true;
  return Status::Ok();
}

Status Pager::StillAtPath(const platform::FileInfo& info) {
  auto at_path = MeasurePathWithoutTimes(path_);
  if (at_path.ok() && at_path->device == DeviceSeen(info.device) && at_path->inode == info.id) {
    return Status::Ok();
  }
  if (!at_path.ok() && at_path.status().code() != ErrorCode::kNotFound) {
    return FileError(ErrorCode::kIo, path_, at_path.status().message());
  }
  return FileError(ErrorCode::kReadOnly, path_,
                   std::string(at_path.ok() ? "another file has taken this name"
                                            : "the file no longer has this name") +
                       " since this handle opened it (renamed, moved or removed), and a save "
                       "would go into a file no one finds by it; open the file again to write");
}

void Pager::EndSave() {
  in_save_ = false;
  journal_->EndSave();
}

Status Pager::AfterUnfinishedSave() {
  seen_counter_ = ~uint64_t{0};  // no journal's counter: the next Refresh takes the changes
  return Invalidate();
}

Status Pager::AfterOwnSave(uint64_t counter, const std::map<uint32_t, std::string>& pages,
                           uint32_t page_count) {
  seen_counter_ = counter;
  // The pages this save wrote replace their cached copies; every other cached page is still
  // the file's, since no one else could write while this handle held the writer lock.
  for (const auto& [number, bytes] : pages) {
    if (bytes.size() != kPageSize) continue;
    std::shared_ptr<Page> page(new Page);
    page->number = number;
    std::memcpy(page->bytes, bytes.data(), kPageSize);
    Keep(std::move(page));
  }
  DropAhead();
  ++generation_;
  // The size the save left, without measuring: no one else wrote while the writer lock was
  // held, or the next save's measure shows it. The times are taken at the next check with
  // times, as they are then.
  seen_size_ = std::max<int64_t>(seen_size_, int64_t{page_count} * int64_t{kPageSize});
  page_count_ = static_cast<uint32_t>(std::min<int64_t>(seen_size_ / kPageSize, 0xFFFFFF));
  seen_mtime_ns_ = seen_ctime_ns_ = -1;
  return Status::Ok();
}

Status Pager::Measure() {
  platform::FileInfo info;
  if (platform::Error e = platform::Measure(fd_, &info)) {
    return FileError(ErrorCode::kIo, path_, "cannot measure: " + platform::ErrorText(e));
  }
  const uint64_t size = info.size;
  seen_mtime_ns_ = info.modified_ns;
  seen_ctime_ns_ = info.changed_ns;
  last_timed_check_ = std::chrono::steady_clock::now();
  seen_size_ = static_cast<int64_t>(size);
  JET_RETURN_IF_ERROR(WholePages(path_, size));
  const uint64_t pages = size / kPageSize;
  // Page numbers are at most 24 bits wide in row pointers; a bigger file is not a Jet 4 file
  // the engine can address, and the count must fit the type.
  page_count_ = pages > 0xFFFFFFu ? 0xFFFFFFu : static_cast<uint32_t>(pages);
  return Status::Ok();
}

Status Pager::Refresh() {
  if (in_save_ && locks_->holds_writer()) return Status::Ok();  // see BeginSave
  // A save moves the counter and marks the journal "applying" before its pages go into the
  // file, and marks it idle once they all are, under the exclusive pages lock. A counter read
  // while a save may be going in is read again under the shared lock, which waits for the save
  // to finish: a save is seen only whole. A handle holding the writer lock needs no lock, since
  // no one else saves meanwhile.
  auto state = journal_->ReadState();
  if (!state.ok()) return state.status();
  const bool writing = locks_->holds_writer();
  if (state->unsettled && !writing) {
    JET_RETURN_IF_ERROR(locks_->LockPagesShared(std::chrono::seconds(10)));
    state = journal_->ReadState();
    locks_->UnlockPages();
    if (!state.ok()) return state.status();
  }
  if (state->counter != seen_counter_) return TakeChanges();

  // Writes that did not go through the journal show in the file's size and times. A writer
  // looks at the times at most every kTimedCheckEvery (see file_measure.h for why): saves one
  // after another would otherwise each pay a disk round trip for it.
  if (writing && std::chrono::steady_clock::now() - last_timed_check_ < kTimedCheckEvery) {
    auto measured = MeasureWithoutTimes(fd_);
    if (!measured.ok()) return FileError(ErrorCode::kIo, path_, measured.status().message());
    if (static_cast<int64_t>(measured->size) == seen_size_) return Status::Ok();
    return FollowAndTakeChanges();
  }
  platform::FileInfo info;
  if (platform::Error e = platform::Measure(fd_, &info)) {
    return FileError(ErrorCode::kIo, path_, "cannot measure: " + platform::ErrorText(e));
  }
  last_timed_check_ = std::chrono::steady_clock::now();
  const int64_t mtime = info.modified_ns;
  const int64_t ctime = info.changed_ns;
  if (static_cast<int64_t>(info.size) == seen_size_) {
    if (seen_mtime_ns_ < 0) {
      // The times after this handle's own save, not asked for then.
      seen_mtime_ns_ = mtime;
      seen_ctime_ns_ = ctime;
      return Status::Ok();
    }
    if (mtime == seen_mtime_ns_ && ctime == seen_ctime_ns_) return Status::Ok();
  }
  return FollowAndTakeChanges();
}

Status Pager::FollowAndTakeChanges() {
  // The change may be the first save of a journal made since, or of one that replaced this
  // handle's.
  auto moved = journal_->Follow();
  if (!moved.ok()) return FileError(moved.status().code(), path_, moved.status().message());
  return TakeChanges();
}

Status Pager::TakeChanges() {
  JET_RETURN_IF_ERROR(RecoverIfAbandoned());
  auto counter = journal_->ReadCounter();
  if (!counter.ok()) return counter.status();
  seen_counter_ = *counter;
  return Invalidate();
}

void Pager::DropAhead() {
  for (uint32_t i = 0; i < ahead_count_; ++i) ahead_[i].reset();
  ahead_count_ = 0;
}

Status Pager::Invalidate() {
  for (PageRef& slot : cache_) slot.reset();
  DropAhead();
  ++generation_;
  return Measure();
}

Result<PageRef> Pager::Read(uint32_t number) { return ReadWithAhead(number, 0); }

void Pager::Keep(PageRef page) {
  const size_t set = page->number % kCacheSets;
  PageRef* ways = &cache_[2 * set];
  // The way holding the page's old copy, else an empty one, else the one used less lately.
  int way = -1;
  for (int w = 0; w < 2 && way < 0; ++w) {
    if (ways[w] && ways[w]->number == page->number) way = w;
  }
  for (int w = 0; w < 2 && way < 0; ++w) {
    if (!ways[w]) way = w;
  }
  if (way < 0) way = 1 - last_way_[set];
  ways[way] = std::move(page);
  last_way_[set] = static_cast<uint8_t>(way);
  // A page has one copy in the cache: a second one could be found in place of the newer.
  JET_INVARIANT(!ways[0] || !ways[1] || ways[0]->number != ways[1]->number);
}

Result<PageRef> Pager::ReadWithAhead(uint32_t number, uint32_t ahead) {
  if (number >= page_count_) {
    return CorruptPage(
        path_, number,
        "lies past the end of the file, which has " + std::to_string(page_count_) + " pages");
  }
  if (const PageRef* cached = Use(number)) return *cached;
  if (number - ahead_first_ < ahead_count_) {
    // The window holds its pages in order, each at its offset from the first.
    JET_INVARIANT(ahead_[number - ahead_first_]->number == number);
    return ahead_[number - ahead_first_];
  }

  // The page and the uncached ones after it, read into their buffers with one call.
  ahead = std::min({ahead, kMostAhead, page_count_ - 1 - number});
  uint32_t count = 1;
  while (count <= ahead && !Holds(number + count)) ++count;
  // Pages read together replace the window: its buffers are given up first, so that the new
  // pages can take their memory again rather than fresh memory for each window.
  if (count > 1) DropAhead();
  std::shared_ptr<Page> pages[kMostAhead + 1];
  uint8_t* parts[kMostAhead + 1];
  for (uint32_t k = 0; k < count; ++k) {
    // Default-initialised: the read fills every byte, so no zeroing first.
    pages[k].reset(new Page);
    pages[k]->number = number + k;
    parts[k] = pages[k]->bytes;
  }
  const uint64_t base = static_cast<uint64_t>(number) * kPageSize;
  size_t done = 0;
  const size_t wanted = static_cast<size_t>(count) * kPageSize;
  if (platform::Error e = platform::ReadBlocksAt(fd_, parts, count, kPageSize, base, &done)) {
    return FileError(ErrorCode::kIo, path_,
                     "page " + std::to_string(number) + ": read failed: " + platform::ErrorText(e));
  }
  if (done < kPageSize) {
    return CorruptPage(path_, number, "the file ended inside the page (it was shortened)");
  }
  // A page read alone goes into the cache; pages read together, as far as they were read whole,
  // replace the read-ahead window.
  const uint32_t whole = static_cast<uint32_t>(std::min(done, wanted) / kPageSize);
  if (whole <= 1) {
    Keep(pages[0]);
    return PageRef(std::move(pages[0]));
  }
  // The window was given up before the read (count > 1).
  JET_INVARIANT(ahead_count_ == 0 && whole <= kMostAhead + 1);
  for (uint32_t i = 0; i < whole; ++i) ahead_[i] = std::move(pages[i]);
  ahead_first_ = number;
  ahead_count_ = whole;
  return ahead_[0];
}

Result<PageRef> Pager::ReadTyped(uint32_t number, PageType type, uint32_t from,
                                 std::string_view what) {
  if (number == 0 || number >= page_count_) {
    return CorruptPage(path_, from,
                       std::string(what) + " points to page " + std::to_string(number) +
                           ", outside the file's " + std::to_string(page_count_) + " pages");
  }
  Result<PageRef> page = Read(number);
  if (!page.ok()) return page;
  if ((*page)->type() != type) {
    return CorruptPage(path_, from,
                       std::string(what) + " points to page " + std::to_string(number) +
                           ", which is not a " + TypeName(type) + " page");
  }
  return page;
}

}  // namespace jet
