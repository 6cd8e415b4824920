// Index keys of the system catalog's rows: the Long and Text key parts of the catalog's
// indexes on (ParentId, Name) and on Id.
#pragma once

#include <string>
#include <string_view>

#include "jet/status.h"

namespace jet::create {

// The key part of a Long Integer: a flag byte 0x7F, then the value big-endian with its sign
// bit flipped, so that byte order is number order.
std::string LongKey(int32_t value);

// The key part of an object name in the General sort order: a flag byte 0x7F, one weight per
// character (letters without regard to case), 0x01, 0x00. Covers the characters of the names
// the creator is known to write; kUnsupported names the first character it cannot weigh.
Result<std::string> NameKey(std::string_view name);

// A leaf entry: the key, then the row's page (3 bytes) and row number (1 byte), big-endian.
std::string LeafEntry(std::string key, uint32_t page, uint8_t row);

}  // namespace jet::create
