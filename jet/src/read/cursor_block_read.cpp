// The block read of a cursor, from its single moves and reads: for cursors that have no faster
// one of their own.
#include "jet/database.h"

namespace jet {

Status Cursor::ReadWholeNumbers(std::span<const WholeNumberTarget> targets, size_t max_rows,
                                size_t* read) {
  size_t& rows = *read;
  rows = 0;
  while (rows < max_rows && !at_end()) {
    for (const WholeNumberTarget& t : targets) {
      int64_t v = 0;
      const bool has = GetInt(t.column, &v);
      t.values[rows] = has ? v : 0;
      t.present[rows] = has ? 1 : 0;
    }
    ++rows;
    JET_RETURN_IF_ERROR(MoveNext());
  }
  return Status::Ok();
}

}  // namespace jet
