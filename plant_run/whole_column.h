// Reading one column of a table as 16-bit whole numbers while a cursor walks it.
//
// Whole-number columns (Byte, Integer, Long) are read through the cursor's integer fast path;
// any other kind goes through its text form and the program's text-to-number rule, so a Text
// column holding "7" or a Double holding 7 both read as 7. A null, a text that is no number and
// a value outside -32768..32767 read as nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "jet/database.h"

class WholeColumn {
 public:
  // `column` is a position in cursor.table().columns, or -1 for a missing column (reads nothing).
  WholeColumn(const jet::Cursor& cursor, int column);

  std::optional<int16_t> read(const jet::Cursor& cursor) const;
  // The stored number unrestricted by the 16-bit range, for comparisons by text form.
  std::optional<int64_t> readWide(const jet::Cursor& cursor) const;

  int column() const { return column_; }
  bool isInteger() const { return integer_; }

 private:
  int column_;
  bool integer_;
};
