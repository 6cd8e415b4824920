// The properties of a table and its columns, as the product keeps them: a long binary value in
// the table's catalog row (MSysObjects, column LvProp). Read here are the column properties the
// engine enforces on writes: DefaultValue, Required and AllowZeroLength. Every other property
// (captions, formats, column widths, ...) is skipped.
//
// Layout of the blob (all numbers little-endian):
//   0   4  magic "MR2\0" (Jet 4)
//   then chunks, to the end of the blob:
//     +0  4  length of the chunk, these 6 bytes included
//     +4  2  kind: 0x80 the property names; 0x00 the table's own properties; 0x01 the
//            properties of one column; 0x02 (seen in other objects) the same shape as 0x00
//   a names chunk holds, to its end: 2-byte byte length, then the name in UTF-16LE.
//   a properties chunk:
//     +6  4  length of the heading, these 4 bytes included
//     +10 2  byte length of the owner's name (the column's; empty for the table itself)
//     +12    the owner's name, UTF-16LE
//     then, from the end of the heading to the end of the chunk, one entry per property:
//       +0  2  length of the entry, these 2 bytes included
//       +2  1  1 when the property is one of the engine's own (DDL), 0 when the product added it
//       +3  1  kind of the value, as a column type code (1 Yes/No, 10 Text, 12 Memo, 4 Long...)
//       +4  2  the property's name: its position in the names chunk
//       +6  2  length of the value
//       +8     the value (a Yes/No is one byte, 0 for No; text is UTF-16LE)
// The names chunk comes before any properties chunk that refers to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/status.h"

namespace jet {

struct ColumnProperties {
  std::string column;                        // the column's name as the blob holds it
  std::optional<std::string> default_value;  // the default expression, as the user wrote it
  std::optional<bool> required;              // a value must be given (no null)
  std::optional<bool> allow_zero_length;     // an empty text may be stored
};

struct TableProperties {
  static constexpr char kMagic[4] = {'M', 'R', '2', '\0'};
  static constexpr uint16_t kNamesChunk = 0x80;
  static constexpr uint16_t kColumnChunk = 0x01;
  static constexpr uint8_t kYesNoValue = 1;
  static constexpr uint8_t kTextValue = 10;
  static constexpr uint8_t kMemoValue = 12;

  std::vector<ColumnProperties> columns;
  // Set when the blob could not be read: what was wrong. A table whose properties are damaged
  // is not written (its defaults and rules are unknown).
  std::string damage;

  // Decodes a blob; a damaged one gives kCorrupt naming `table` and what was wrong. An empty
  // blob (a table without properties) gives no columns.
  static Result<TableProperties> Parse(std::string_view blob, std::string_view table);

  // The properties of the column called `name` (without regard to case), or nullptr.
  const ColumnProperties* Find(std::string_view name) const;

  // The blob of `columns` (those of their properties that are set), as the product writes
  // them: the names chunk, then a chunk for each column with any, each property marked as the
  // engine's own; empty when no column has any.
  std::string Encode() const;
};

}  // namespace jet
