// RecordPosition: where a record source stands in its table, and the moves between its places.
//
// The engine's cursor has one end for both directions and knows nothing of deleted rows, so a
// record source keeps its own place beside the cursor:
//
//   at the cursor   on the record the cursor stands on, or past the last when the cursor is at
//                   its end (an empty table, a move past the last record)
//   before first    a move went back past the first record; the cursor is at its end
//   after delete    the current record was deleted; no record is current, and the next move
//                   goes on from the deleted record's neighbours
//   read failed     the last move could not read the file; no record is current, so that a
//                   walk to the end stops instead of repeating the failing move
//
// The moves, from any place (a failing read always leads to "read failed"):
//
//   first, last     to the first (last) record, or past the last in an empty table
//   next            after delete: to the record that followed the deleted one, or past the
//                   last; before first: to the first; else the cursor's next
//   previous        after delete: to the record that preceded the deleted one, or before the
//                   first; before first: stays; else the cursor's previous
//   step next,      the navigation bar's moves: like next and previous, but they stop on the
//   step previous   last (first) record instead of going past it
//
// A new record being edited (RecordSource::addNew) is not a place: it stands over the place
// where addNew found the source, and the moves go on from there once it is stored or dropped.
// Opening, storing a new record and replacing the table put the source at the cursor.
#pragma once

#include <optional>

#include "jet/database.h"

class RecordPosition {
 public:
  enum class Place { kAtCursor, kBeforeFirst, kAfterDelete, kReadFailed };

  Place place() const { return place_; }
  // A record is current: the cursor stands on one and the place is at the cursor.
  bool onRecord(const jet::Cursor& cursor) const {
    return place_ == Place::kAtCursor && !cursor.at_end();
  }

  jet::Status first(jet::Cursor& cursor);
  jet::Status last(jet::Cursor& cursor);
  jet::Status next(jet::Cursor& cursor);
  jet::Status previous(jet::Cursor& cursor);
  jet::Status stepNext(jet::Cursor& cursor);
  jet::Status stepPrevious(jet::Cursor& cursor);

  // Before the cursor's current row is deleted: remembers its neighbours, and leaves the cursor
  // on the row. Call deleted() once the delete succeeded.
  void rememberNeighbours(jet::Cursor& cursor);
  void deleted() { place_ = Place::kAfterDelete; }

  // The cursor was put on a row, or at the first, from outside the moves (open, a stored new
  // record, a replaced table).
  void atCursor() { place_ = Place::kAtCursor; }

 private:
  // Sets the place after a move of the cursor that gave `status`; `backward` for the moves
  // towards the first record, which end before it when the cursor reaches its end.
  jet::Status arrive(const jet::Status& status, const jet::Cursor& cursor, bool backward);
  jet::Status step(jet::Cursor& cursor, bool forward);

  Place place_ = Place::kAtCursor;
  std::optional<jet::RowId> deletedNext_;
  std::optional<jet::RowId> deletedPrevious_;
};
