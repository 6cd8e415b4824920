// Page changes: the bytes of a save's pages that differ from what the file held, as ranges.
//
// The journal logs these instead of whole pages: a row insert touches a few dozen bytes of a
// data page and a table definition, and a record of a few hundred bytes reaches the disk in one
// block where three whole pages took four.
//
// Layout, for each page: its number (4 bytes, little-endian) and its number of ranges (2); for
// each range: its offset in the page (2), its length (2) and the new bytes. Differences closer
// together than a range's own header go into one range.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "jet/status.h"

namespace jet {

// Appends to `out` the change of page `page` from `before` to `after`. Returns false,
// appending nothing, when they are equal.
// REQUIRES: `before` and `after` are the same size, at most 65535 bytes.
bool AppendPageChange(uint32_t page, std::string_view before, std::string_view after,
                      std::string* out);

// Calls `apply` with each range of `body` (which holds `pages` page changes) in order. A body
// that does not hold exactly that is kCorrupt, before anything is applied.
Status ForEachPageChange(
    std::string_view body, uint32_t pages, size_t page_size,
    const std::function<void(uint32_t page, size_t offset, std::string_view bytes)>& apply);

// A 64-bit checksum (FNV-1a style mixing, eight bytes at a time): enough to tell a journal
// record torn by a crash from a whole one, and a file's page from another one.
inline constexpr uint64_t kChecksumSeed = 1469598103934665603ull;
uint64_t Checksum64(const char* data, size_t n, uint64_t seed = kChecksumSeed);

// A 64-bit sum of a page's bytes, mixed as Checksum64 does but in four lanes of one word each,
// so that summing a save's pages costs it well under a microsecond a page.
uint64_t PageChecksum(std::string_view page);

// What a journal record keeps of each page it changes, so that a play-back can tell whether a
// file's page is one the change was made for: the sums of the whole page before the change and
// after it.
struct PageSums {
  uint64_t before = 0;
  uint64_t after = 0;
};
inline PageSums SumPage(std::string_view before, std::string_view after) {
  return PageSums{PageChecksum(before), PageChecksum(after)};
}

}  // namespace jet
