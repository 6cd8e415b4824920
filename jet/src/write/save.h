// Save: the pages one write (an insert, an update or a delete) changes, gathered in memory
// and then committed to the file as one atomic step through the journal.
//
// Reads see the save's own writes first, then the file. Pages past the end of the file are
// added by AppendPage. Commit logs the new bytes of every changed page in the journal (synced),
// then puts them in the file under the exclusive pages lock; see journal.h. A Save dropped
// without Commit leaves the file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "journal/file_lock.h"
#include "journal/journal.h"
#include "read/page_table.h"
#include "write/page_store.h"

namespace jet {

// Gives out and takes back pages for a save (the file's free page map and usage maps).
class PageAllocator {
 public:
  virtual ~PageAllocator() = default;
  virtual Result<uint32_t> Allocate(PageStore* store, uint32_t usage_map) = 0;
  virtual Status Free(PageStore* store, uint32_t page, uint32_t usage_map) = 0;
};

class Save : public PageStore {
 public:
  using ReadPage = std::function<Status(uint32_t page, std::string* out)>;

  // `page_count`: pages in the file when the save starts; `read` fetches a page of the file.
  Save(size_t page_size, uint32_t page_count, ReadPage read)
      : page_size_(page_size),
        original_count_(page_count),
        count_(page_count),
        read_(std::move(read)) {}

  void set_allocator(PageAllocator* allocator) { allocator_ = allocator; }
  // Lets the save look at a page of the file where it lies (`look` is called with its bytes)
  // instead of reading a copy, where it only compares them: copying pages out of the pager
  // was a tenth of what a single save cost.
  using LookAtPage =
      std::function<Status(uint32_t page, const std::function<void(std::string_view)>& look)>;
  void set_look(LookAtPage look) { look_ = std::move(look); }

  size_t page_size() const override { return page_size_; }
  Status Read(uint32_t page, std::string* out) override;
  Status Write(uint32_t page, const std::string& bytes) override;
  Status WriteTaking(uint32_t page, std::string* bytes) override;
  Status SameAs(uint32_t page, const std::string& bytes, bool* same) override;
  const std::string* Held(uint32_t page, uint64_t* stamp) override;
  std::string* HeldToChange(uint32_t page, uint64_t* stamp) override;
  Result<uint32_t> Allocate(uint32_t usage_map) override;
  Status Free(uint32_t page, uint32_t usage_map) override;

  // A new page at the end of the file (zero-filled until written).
  uint32_t AppendPage();
  uint32_t page_count() const { return count_; }
  uint32_t original_page_count() const { return original_count_; }
  const std::map<uint32_t, std::string>& changed() const { return changed_; }
  // The bytes this save holds for `page`, to be changed where they lie (the same size); null
  // when the save has not written the page.
  std::string* ChangedPage(uint32_t page) {
    HeldPage* held = held_.Find(page);
    if (held == nullptr) return nullptr;
    held->stamp = NextStamp();
    return held->bytes;
  }

  // Writes the save into `fd` through `journal`. An error means the save is not made. Once
  // its record is synced it is made: trouble after that is not an error but unfinished() says
  // what it was.
  // REQUIRES: the writer lock is held.
  Status Commit(platform::FileHandle fd, Journal* journal, FileLocks* locks, uint64_t* counter);
  // Empty, or why the file may not hold the save made by Commit yet (the journal holds it, and
  // the next read or open completes it).
  const std::string& unfinished() const { return unfinished_; }

 private:
  // After the save is made: its pages into the file, or the trouble noted in unfinished_.
  void FinishMadeSave(platform::FileHandle fd, Journal* journal, Status trouble,
                      const std::vector<const std::pair<const uint32_t, std::string>*>& to_write,
                      uint64_t original_size, uint64_t new_size);

  size_t page_size_;
  uint32_t original_count_;
  uint32_t count_;
  ReadPage read_;
  LookAtPage look_;
  // Calls `look` with the file's bytes of `page` (one the file holds), where they lie when
  // look_ is given.
  Status LookAtFilePage(uint32_t page, const std::function<void(std::string_view)>& look);
  PageAllocator* allocator_ = nullptr;
  std::map<uint32_t, std::string> changed_;
  // For each page in changed_: its bytes there, and the stamp Held gives them (a new one
  // whenever they are written or handed out to be changed where they lie).
  struct HeldPage {
    std::string* bytes = nullptr;
    uint64_t stamp = 0;
  };
  PageTable<HeldPage> held_;
  static uint64_t NextStamp();
  // Why `bytes` may not be written as `page`, or Ok.
  Status Writable(uint32_t page, const std::string& bytes) const;
  // The page's entry in changed_ and held_ (empty when new, for the caller to fill), with a
  // new stamp.
  std::string* Hold(uint32_t page);
  std::string unfinished_;
};

}  // namespace jet
