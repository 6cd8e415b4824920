// The data and usage map pages of a new file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "format/page_format.h"
#include "jet/status.h"
#include "util/coding.h"

namespace jet::create {

// A data page filled with rows from its end towards its header, in the order they are added.
class DataPageBuilder {
 public:
  // `owner` is the definition page of the table whose rows the page holds.
  explicit DataPageBuilder(uint32_t owner);

  // Adds a row; false (and nothing added) when the page has no room for it.
  bool Add(std::string_view row);
  int row_count() const { return static_cast<int>(offsets_.size()); }
  PageImage Finish() const;

 private:
  uint32_t owner_;
  std::vector<uint16_t> offsets_;
  PageImage page_;
};

// A page usage map as a table's definition points to it: map kind 0 (the bits follow), the
// first page it covers (0), and one bit per page, set for each page in `pages`. Covers pages
// 0 to 511.
inline constexpr uint32_t kInlineMapPages = 64 * 8;
Result<std::string> EncodeUsageMap(const std::vector<uint32_t>& pages);

// The free page map of page 1: a set bit is a page not in use; every page from `page_count`
// up is free.
std::string EncodeFreePageMap(uint32_t page_count);

}  // namespace jet::create
