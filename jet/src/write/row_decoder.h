// Row decoding for writes: the values of a row as the writer needs them to update or delete it
// (old index keys, unchanged columns) and the long value references it must free.
#pragma once

#include <string>
#include <vector>

#include "format/row_encoder.h"
#include "write/page_store.h"

namespace jet {

// The 12-byte long value reference of `column` in `row`, or empty when null; the bytes kept
// inside the row follow the reference when it says so.
Result<std::string> LongValueField(const RowShape& shape, const RowColumn& column,
                                   const std::string& row);

// Decodes `row` into one value per shape column; long values are read through `store`.
Status DecodeRowValues(const RowShape& shape, const std::string& row, PageStore* store,
                       std::vector<Value>* out);

}  // namespace jet
