// Pager: hands out the file's pages by number, each checked against the size of the file.
//
// The pager is the only code that reads the file. Structures above it (table definitions, rows,
// usage maps) ask for pages by number and get an immutable, shared page buffer that stays valid
// for as long as they hold it, even when the pager drops it from its cache.
//
// Invariants:
// - Every page handed out lies wholly inside the file as it was when last measured; a page
//   number at or past page_count() is refused with kCorrupt, never read.
// - The cache never outlives a write by another handle unchecked: Refresh() (called by cursors at
//   every page change and by the database before every operation) drops all cached pages when
//   the file has changed since it last looked, and generation() then moves on, so holders of
//   decoded structures know to decode them again.
// - The cache is bounded (kCacheSlots pages), so a scan of a large table runs in small memory.
//   Pages read ahead for a walk in order are kept apart from it, in a window of the last
//   kMostAhead + 1 pages read so: a scan of a large table neither pushes the pages of other
//   structures out of the cache nor keeps hundreds of pages it will not read again (each of
//   which would cost the process a fresh page of memory).
//
// Writing: a save (save.h) sits on top of this class. It writes pages through the file
// descriptor (fd()) under the journal and the locks kept here, then calls AfterOwnSave() so
// that the next reads see them.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/page_format.h"
#include "jet/database.h"
#include "jet/status.h"
#include "journal/file_lock.h"
#include "journal/journal.h"

namespace jet {

class Pager {
 public:
  // Cache of this many pages (2 MB), two ways per set: a page lives in one of the two slots of
  // set number % kCacheSets, the one used less lately giving way. Directly mapped, the pages a
  // single save reads in a large file met in one slot often enough that one save in three read
  // a page from the file again.
  static constexpr size_t kCacheSlots = 512;
  static constexpr size_t kCacheSets = kCacheSlots / 2;

  static Result<std::unique_ptr<Pager>> Open(const std::string& path, OpenMode mode);
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  const std::string& path() const { return path_; }
  OpenMode mode() const { return mode_; }
  platform::FileHandle fd() const { return fd_; }

  // Whole pages in the file; a trailing partial page does not count.
  uint32_t page_count() const { return page_count_; }

  // Page `number`, from the cache or the file.
  Result<PageRef> Read(uint32_t number);
  // The same, reading from the file with it the `ahead` pages after it that are not cached (at
  // most kMostAhead, and not past the file's end), in one read: for a walk over pages in order.
  // Pages read with others this way go into the read-ahead window, not the cache. At most 32
  // pages (128 KB) at a time: a table's data pages lie in runs of about 20 in the plant's
  // files, so a run is one read (and one look for others' saves) rather than two.
  static constexpr uint32_t kMostAhead = 31;
  Result<PageRef> ReadWithAhead(uint32_t number, uint32_t ahead);

  // Whether Read(number) would give the page from memory (the cache or the read-ahead window)
  // without reading the file.
  bool Holds(uint32_t number) const {
    return Cached(number) != nullptr || number - ahead_first_ < ahead_count_;
  }

  // Page `number` only if it exists and has the expected type; the error names the page that
  // referred to it (`from`) and what the reference was for.
  Result<PageRef> ReadTyped(uint32_t number, PageType type, uint32_t from, std::string_view what);

  // Drops the cache when the file changed since it was last measured: another handle's save
  // moved the journal's change counter, or the size or modification time differ. A save left
  // unfinished by a handle that died is completed from the journal first.
  // Cheap: one small read and one fstat, and no lock unless a save is going in.
  Status Refresh();

  // The journal and the locks by which this handle shares the file.
  Journal& journal() { return *journal_; }
  FileLocks& locks() { return *locks_; }
  // Under the writer lock, before a save is built: the handle follows the journal now at its
  // path, a file that has more than one name is refused (a handle through the other name would
  // use another journal), a save a writer left unfinished is completed from the journal, and
  // what another handle saved (or anyone wrote) is taken as Refresh takes it. The file is
  // measured and the journal's header read once for all of that and for the save's own
  // journal record (Journal::BeginSave): while the lock is held no other handle saves, so
  // until EndSave Refresh has nothing to look at and returns at once.
  // REQUIRES: the writer lock is held.
  Status BeginSave();
  // The save begun by BeginSave is over (made or not).
  // REQUIRES: the writer lock is still held.
  void EndSave();
  // After this handle's own save of `pages`, which left the file `page_count` pages long
  // (it was at most that long before): they replace their cached copies, generation() moves
  // on, and the new counter and size are taken as seen.
  // REQUIRES: the writer lock is held (no one else wrote since BeginSave).
  Status AfterOwnSave(uint64_t counter, const std::map<uint32_t, std::string>& pages,
                      uint32_t page_count);
  // After a save that is made but may not be wholly in the file yet: the cache is dropped, and
  // the next Refresh completes the save from the journal.
  Status AfterUnfinishedSave();

  // Drops every cached page, measures the file again and moves generation() on.
  Status Invalidate();

  // Changes each time the cache was dropped; decoded structures remember the generation they
  // were decoded in and decode again when it moved.
  uint64_t generation() const { return generation_; }

 private:
  Pager(std::string path, OpenMode mode, platform::FileHandle fd);
  // Measures the file, with its times.
  Status Measure();
  // Whether the path still names the file this handle has open (measured as `info`): a save
  // into a file another has replaced at the path would be lost to everyone who opens the path.
  Status StillAtPath(const platform::FileInfo& info);
  // Completes a save left unfinished, takes the journal's counter as seen and drops the cache.
  Status TakeChanges();
  // The same, with the journal now at its path.
  Status FollowAndTakeChanges();
  // Completes, from the journal, a save a handle that died left unfinished, or saves a power
  // loss may have cost the file; nothing when a writer is alive.
  Status RecoverIfAbandoned();

  std::string path_;
  OpenMode mode_;
  platform::FileHandle fd_ = platform::kNoFile;
  uint32_t page_count_ = 0;
  uint64_t generation_ = 1;
  // What the last measure saw, to notice writes by others.
  int64_t seen_size_ = -1;
  int64_t seen_mtime_ns_ = -1;
  int64_t seen_ctime_ns_ = -1;  // with the mtime: -1 when not asked for since the last save
  std::chrono::steady_clock::time_point last_timed_check_{};
  static constexpr std::chrono::milliseconds kTimedCheckEvery{500};
  uint64_t seen_counter_ = 0;
  bool in_save_ = false;  // between BeginSave and EndSave
  bool opened_ = false;   // Open completed: a handle refused at open checkpoints nothing
  std::unique_ptr<Journal> journal_;
  std::unique_ptr<FileLocks> locks_;
  std::vector<PageRef> cache_;
  // Per set: the way (0 or 1) used last.
  std::vector<uint8_t> last_way_;
  // The cached page `number`, or null.
  const PageRef* Cached(uint32_t number) const {
    const PageRef* set = &cache_[2 * (number % kCacheSets)];
    for (int way = 0; way < 2; ++way) {
      if (set[way] && set[way]->number == number) return &set[way];
    }
    return nullptr;
  }
  // The cached page `number` (marked used last), or null.
  const PageRef* Use(uint32_t number) {
    const PageRef* slot = Cached(number);
    if (slot != nullptr) {
      last_way_[number % kCacheSets] =
          static_cast<uint8_t>(slot - &cache_[2 * (number % kCacheSets)]);
    }
    return slot;
  }
  // Puts `page` into the cache: in place of its number's copy, else of the way used less lately.
  void Keep(PageRef page);
  // The read-ahead window: pages ahead_first_ .. ahead_first_ + ahead_count_ - 1.
  PageRef ahead_[kMostAhead + 1];
  uint32_t ahead_first_ = 0;
  uint32_t ahead_count_ = 0;
  void DropAhead();
};

}  // namespace jet
