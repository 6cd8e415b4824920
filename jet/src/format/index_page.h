// Index pages: the leaf (type 0x04) and node (type 0x03) pages of an index's tree.
//
// Layout (Jet 4, 4096-byte pages; numbers little-endian unless said):
//   0x00  page type (0x03 node, 0x04 leaf)     0x01  always 0x01
//   0x02  free bytes in the entry area         0x04  table definition page
//   0x08  write stamp (0)                      0x0C  previous page on this level (0: none)
//   0x10  next page on this level (0: none)    0x14  tail page: a node's last child, which has
//                                                    no entry of its own (0: none)
//   0x18  length of the prefix shared by all entries
//   0x1A  level above the leaves (0 on a leaf)
//   0x1B  bit map of entry ends: bit i set when an entry ends i bytes after 0x1E0
//   0x1E0 the entries, one after another
// An entry is its key, then the row's data page (3 bytes, big-endian) and slot (1 byte); a node
// entry adds its child page (4 bytes, big-endian) and holds the last entry below that child.
// Every entry but the first is stored without the shared prefix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/status.h"

namespace jet {

inline constexpr uint8_t kIndexNodePage = 0x03;
inline constexpr uint8_t kIndexLeafPage = 0x04;
inline constexpr size_t kIndexEntriesStart = 0x1E0;
inline constexpr size_t kIndexFreeSpaceOffset = 0x02;
inline constexpr size_t kIndexTablePageOffset = 0x04;
inline constexpr size_t kIndexStampOffset = 0x08;
inline constexpr size_t kIndexPrevOffset = 0x0C;
inline constexpr size_t kIndexNextOffset = 0x10;
inline constexpr size_t kIndexTailOffset = 0x14;
inline constexpr size_t kIndexPrefixOffset = 0x18;
inline constexpr size_t kIndexLevelOffset = 0x1A;
inline constexpr size_t kIndexEntryMapOffset = 0x1B;
inline constexpr size_t kIndexRowPointerSize = 4;  // 3 bytes page (big-endian), 1 byte slot
inline constexpr size_t kIndexChildSize = 4;       // big-endian

struct IndexEntry {
  std::string key;     // the encoded key columns
  uint32_t page = 0;   // data page of the row
  uint8_t slot = 0;    // slot of the row on its page
  uint32_t child = 0;  // node pages only: the child page

  // Entries order by key, then by row position.
  bool operator<(const IndexEntry& other) const;
  bool SameRow(const IndexEntry& other) const {
    return key == other.key && page == other.page && slot == other.slot;
  }
};

struct IndexPage {
  bool leaf = true;
  uint32_t table_page = 0;  // the owning table definition
  uint32_t prev = 0;
  uint32_t next = 0;
  uint32_t tail = 0;
  uint8_t level = 0;
  std::vector<IndexEntry> entries;

  // Reads a page; `number` is for messages. Checks every length against the page.
  static Status DecodeFrom(const std::string& bytes, uint32_t number, IndexPage* out);
  // Whether the entries fit one page.
  bool Fits(size_t page_size) const;
  // Writes the page (page_size bytes).
  // REQUIRES: Fits(page_size).
  std::string EncodeTo(size_t page_size) const;
};

// The number of bytes the entries take on a page.
size_t EncodedEntriesSize(const std::vector<IndexEntry>& entries, bool leaf);
// The same for entries [from, to) alone, without copying them out.
size_t EncodedEntriesSize(const std::vector<IndexEntry>& entries, size_t from, size_t to,
                          bool leaf);

}  // namespace jet
