// Rows of the system tables of a new file, encoded as a data page stores them.
#pragma once

#include <string>
#include <vector>

#include "create/create_table_def.h"
#include "format/row_encoder.h"
#include "jet/value.h"

namespace jet::create {

// Encodes the rows of one table of a new file, whose definition lists `columns`. Takes whole
// numbers, Double and DateTime, Boolean, Text and Memo (stored as UTF-16LE) and Binary/OLE
// bytes (Memo and OLE values are stored inline, so they must be short).
class NewRowEncoder {
 public:
  // kInvalidValue when the columns' numbers are not 0 to columns.size() - 1, each once.
  static Result<NewRowEncoder> For(const std::vector<NewColumn>& columns);

  // The bytes of one row, `values[i]` being the value of the column whose number is i (null
  // where absent).
  Result<std::string> Encode(const std::vector<Value>& values) const;

 private:
  std::vector<NewColumn> by_number_;  // the definition's columns, in the order of their numbers
  RowShape shape_;                    // its columns in that order too
};

}  // namespace jet::create
