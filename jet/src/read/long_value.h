// Long values (Memo and OLE) read from their reference in a row: inline, from one row of a long
// value page, or along a chain of them (the layout: format/long_value_ref.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/long_value_ref.h"
#include "jet/status.h"
#include "read/pager.h"

namespace jet {

// Reads the long value referenced by the `size` bytes at `ref` (a row's variable column) on page
// `row_page`, appending its bytes to `out`. Every pointer is checked, chains are bounded by the
// declared length, and a value longer than the file is refused.
Status ReadLongValue(Pager& pager, uint32_t row_page, const uint8_t* ref, size_t size,
                     std::string* out);

}  // namespace jet
