// A journal's records set against the database file, in memory, before the file is touched.
//
// Every page the records change is kept twice: its bytes in the file now, and with every
// record's changes written over it in turn. Whatever state between the first save and the last
// the file's page is in (or torn between two of them by a power loss), the bytes no record
// writes are the same in all of them, and the records' bytes written over it in order give the
// page as the last save left it, whose sum that save's record holds. A page that does not come
// out so is another file's page, or this one's changed without the journal. A page inside the
// file that also shows it is this one (bytes no record writes to compare, or the page as one of
// the saves found it or left it) vouches for the journal; pages past the file's end, read as
// zeros, and pages the saves wrote whole, vouch for nothing by what comes out.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "jet/status.h"
#include "journal/journal_format.h"

namespace jet {

class PageReplay {
 public:
  // Reads page `page` of the file as it is now (zeros past its end) into *bytes.
  using ReadPage = std::function<Status(uint32_t page, std::string* bytes)>;

  PageReplay(size_t page_size, ReadPage read) : page_size_(page_size), read_(std::move(read)) {}

  // Sets the next record against the pages. False, with nothing taken, when its changes are not
  // those of a save of the file's pages (one of page 0, or of a page past the size the save
  // gives the file, or of another count of pages than its head says): the log ends before it.
  Result<bool> Add(const RecordHead& head, std::string_view sums, std::string_view changes);

  bool any_record() const { return any_record_; }
  // The file's size after the last record added.
  uint64_t size_after() const { return size_after_; }

  // How the pages fit a file of `file_size` bytes.
  struct Fit {
    bool foreign = false;        // a page does not come out as its last save's sum says
    uint32_t foreign_page = 0;   // the first such page
    uint64_t vouching = 0;       // pages inside the file that show it is this one
    bool all_in_file = false;    // the file holds every page as the records leave it
  };
  Fit FitTo(uint64_t file_size) const;

  // Calls `write` with each page whose bytes the records change, as they leave it, in page
  // order; stops at the first error.
  Status ForEachChangedPage(
      const std::function<Status(uint32_t page, const std::string& bytes)>& write) const;

 private:
  struct Page {
    std::string now, after;
    std::vector<bool> written;     // the bytes a record writes
    std::vector<uint64_t> states;  // its sums before and after each save that changes it
    uint64_t last_after = 0;       // after the last
    bool summed = false;           // the records carry sums
  };
  Result<Page*> PageOf(uint32_t number);

  size_t page_size_;
  ReadPage read_;
  std::map<uint32_t, Page> pages_;
  uint64_t size_after_ = 0;
  bool any_record_ = false;
};

}  // namespace jet
