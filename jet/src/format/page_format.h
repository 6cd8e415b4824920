// Constants shared by every page kind of a Jet 4 file.
//
// A Jet 4 file is an array of 4096-byte pages. The first byte of every page says what the page
// holds; the second byte is always 1 on pages the database product writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace jet {

inline constexpr size_t kPageSize = 4096;

// First byte of a page.
enum class PageType : uint8_t {
  kHeader = 0x00,       // page 0 only: the database definition page
  kData = 0x01,         // rows of a table, or long values ("LVAL" in place of the owner)
  kTableDef = 0x02,     // a table definition, or a continuation of one
  kIndexNode = 0x03,    // an inner page of an index tree
  kIndexLeaf = 0x04,    // a leaf page of an index tree
  kUsageBitmap = 0x05,  // a page of a reference usage map: one bit per page of the file
};

// A page as read from the file: its number and its bytes. Pages are shared, never changed once
// read: a save writes new bytes as a page of its own.
struct Page {
  uint32_t number = 0;
  uint8_t bytes[kPageSize];

  PageType type() const { return static_cast<PageType>(bytes[0]); }
};
using PageRef = std::shared_ptr<const Page>;

// The catalog (MSysObjects) always has its table definition on page 2.
inline constexpr uint32_t kCatalogTableDefPage = 2;

// A row pointer packs a page and a slot into 4 bytes: the slot in the low byte, the page in the
// upper three. Used by usage maps, long values and overflow rows.
struct RowPointer {
  uint32_t page = 0;
  uint8_t slot = 0;

  static RowPointer FromRaw(uint32_t raw) {
    return RowPointer{raw >> 8, static_cast<uint8_t>(raw & 0xFF)};
  }
  uint32_t raw() const { return (page << 8) | slot; }
};

}  // namespace jet
