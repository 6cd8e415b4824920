// Long values (Memo, OLE) on long value pages: writing them for a new row and freeing them
// when their row goes.
//
// A value that fits in what the row can spare stays inside the row (flag 0x80 in the
// reference's length word); one that fits a page goes to one row of a long value page (0x40);
// a longer one to a chain of rows, each starting with the pointer to the next (0x00). Each
// value written here gets long value pages of its own, so freeing it gives its pages back.
#pragma once

#include <string>

#include "format/data_page.h"
#include "write/page_store.h"

namespace jet {

// Writes `bytes` and returns the reference (with the bytes after it when kept in the row).
// `room`: bytes the row can spare; `usage_map`: the map that owns the column's pages (0: none).
Result<std::string> WriteLongValue(PageStore* store, const std::string& bytes, size_t room,
                                   uint32_t usage_map);

// Reads the value of a reference (`field`: the reference and any bytes kept in the row).
Status ReadLongValueBytes(PageStore* store, const std::string& field, std::string* out);

// Frees the pages of the value of a reference; nothing for a value kept in the row. A page
// that goes is taken out of `usage_map` and of `free_space_map` (the column's map of pages
// with room, where the product lists pages it shares between values; 0: none).
Status FreeLongValue(PageStore* store, const std::string& field, uint32_t usage_map,
                     uint32_t free_space_map = 0);

}  // namespace jet
