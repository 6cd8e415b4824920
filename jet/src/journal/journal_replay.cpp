// Records set against the file's pages; see journal_replay.h.
#include "journal/journal_replay.h"

#include <algorithm>
#include <cstring>

#include "journal/page_changes.h"
#include "util/coding.h"

namespace jet {

// Works out in memory what the journal's records make of the file's pages, and judges whether the
// file is theirs. PageOf reads a page once, at its first mention; `now` stays as read, while Add
// lays each record's changes over `after`, so records have to be added in log order. FitTo then
// checks the outcome against the sums, and ForEachChangedPage hands out the pages that differ.
Result<PageReplay::Page*> PageReplay::PageOf(uint32_t number) {
  auto it = pages_.find(number);
  if (it != pages_.end()) return &it->second;
  Page page;
  page.now.assign(page_size_, '\0');
  page.written.assign(page_size_, false);
  JET_RETURN_IF_ERROR(read_(number, &page.now));
  page.after = page.now;
  return &pages_.emplace(number, std::move(page)).first->second;
}

Result<bool> PageReplay::Add(const RecordHead& head, std::string_view sums,
                             std::string_view changes) {
  // Never the header page, never past the size the save gives the file.
  bool inside = true;
  uint32_t count = 0;
  uint32_t last = ~0u;
  // This pass only checks, so a refused record leaves no page altered.
  Status checked = ForEachPageChange(changes, head.pages, page_size_,
                                     [&](uint32_t page, size_t, std::string_view) {
                                       // The 64-bit sum keeps the last page number from wrapping
                                       // to 0. With 4096-byte pages and size_after 8192, page 1
                                       // passes and page 2 does not.
                                       if (page == 0 || (page + 1ull) * page_size_ > head.size_after)
                                         inside = false;
                                       if (page != last) ++count;
                                       last = page;
                                     });
  if (!checked.ok() || !inside || count != head.pages) return false;

  Status failed = Status::Ok();
  size_t index = 0;
  last = ~0u;
  (void)ForEachPageChange(
      changes, head.pages, page_size_, [&](uint32_t number, size_t offset, std::string_view bytes) {
        if (!failed.ok()) return;
        auto page = PageOf(number);
        if (!page.ok()) {
          failed = page.status();
          return;
        }
        Page& p = **page;
        // Sums are taken at a page's first change; the third page's start at byte 32.
        if (number != last && !sums.empty()) {
          const char* sum = sums.data() + index * RecordHead::kSumsPerPage;
          p.states.push_back(GetU64(AsBytes(sum)));
          p.states.push_back(GetU64(AsBytes(sum + 8)));
          p.last_after = GetU64(AsBytes(sum + 8));
          p.summed = true;
        }
        if (number != last) ++index;
        last = number;
        std::memcpy(p.after.data() + offset, bytes.data(), bytes.size());
        std::fill(p.written.begin() + static_cast<std::ptrdiff_t>(offset),
                  p.written.begin() + static_cast<std::ptrdiff_t>(offset + bytes.size()), true);
      });
  JET_RETURN_IF_ERROR(failed);
  size_after_ = head.size_after;
  any_record_ = true;
  return true;
}

PageReplay::Fit PageReplay::FitTo(uint64_t file_size) const {
  Fit fit;
  const uint64_t file_pages = file_size / page_size_;
  for (const auto& [number, page] : pages_) {
    if (!page.summed) continue;
    if (PageChecksum(page.after) != page.last_after) {
      if (!fit.foreign) fit.foreign_page = number;
      fit.foreign = true;
    } else if (number < file_pages &&
               (page.now == page.after ||
                std::find(page.written.begin(), page.written.end(), false) != page.written.end() ||
                std::find(page.states.begin(), page.states.end(), PageChecksum(page.now)) !=
                    page.states.end())) {
      ++fit.vouching;
    }
  }
  // Pages past the end read as zeros and could equal `after`, so the size is compared too.
  fit.all_in_file = file_size >= size_after_;
  for (const auto& [number, page] : pages_)
    fit.all_in_file = fit.all_in_file && page.now == page.after;
  return fit;
}

Status PageReplay::ForEachChangedPage(
    const std::function<Status(uint32_t page, const std::string& bytes)>& write) const {
  for (const auto& [number, page] : pages_) {
    if (page.now == page.after) continue;
    JET_RETURN_IF_ERROR(write(number, page.after));
  }
  return Status::Ok();
}

}  // namespace jet
