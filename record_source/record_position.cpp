/*
 * Moves a cursor and records after each move where the source now stands. Each public move picks
 * its cursor call from the current place and passes the status to arrive, which sets the next
 * place and hands the status back. The neighbours noted before a delete are where next, previous
 * and the steps go on from after it.
 */
#include "record_source/record_position.h"

namespace {

bool gone(const jet::Status& status) { return status.code() == jet::ErrorCode::kNotFound; }

}  // namespace

jet::Status RecordPosition::arrive(const jet::Status& status, const jet::Cursor& cursor,
                                   bool backward) {
  if (!status.ok())
    place_ = Place::kReadFailed;
  else if (backward && cursor.at_end())
    place_ = Place::kBeforeFirst;
  else
    place_ = Place::kAtCursor;
  return status;
}

jet::Status RecordPosition::first(jet::Cursor& cursor) {
  return arrive(cursor.MoveFirst(), cursor, false);
}

jet::Status RecordPosition::last(jet::Cursor& cursor) {
  return arrive(cursor.MoveLast(), cursor, false);
}

jet::Status RecordPosition::next(jet::Cursor& cursor) {
  switch (place_) {
    case Place::kAfterDelete: {
      jet::Status s;
      if (deletedNext_) s = cursor.MoveTo(*deletedNext_);
      if (!deletedNext_ || gone(s)) {
        // Nothing followed the deleted row (or it went as well): past the last record.
        s = cursor.MoveLast();
        // One step beyond the last row puts the cursor at its end; in an empty table it is there
        // already, so no step is made.
        if (s.ok() && !cursor.at_end()) s = cursor.MoveNext();
      }
      return arrive(s, cursor, false);
    }
    case Place::kBeforeFirst:
      return arrive(cursor.MoveFirst(), cursor, false);
    case Place::kAtCursor:
    case Place::kReadFailed:
      break;
  }
  return arrive(cursor.MoveNext(), cursor, false);
}

jet::Status RecordPosition::previous(jet::Cursor& cursor) {
  switch (place_) {
    case Place::kAfterDelete: {
      jet::Status s;
      if (deletedPrevious_) s = cursor.MoveTo(*deletedPrevious_);
      if (!deletedPrevious_ || gone(s)) {
        s = cursor.MoveFirst();
        // Stepping back from the first row reaches the cursor's end, which arrive, told the move
        // was backward, records as before the first.
        if (s.ok() && !cursor.at_end()) s = cursor.MovePrevious();
      }
      return arrive(s, cursor, true);
    }
    case Place::kBeforeFirst:
      return jet::Status::Ok();  // stays before the first
    case Place::kAtCursor:
    case Place::kReadFailed:
      break;
  }
  return arrive(cursor.MovePrevious(), cursor, true);
}

jet::Status RecordPosition::stepNext(jet::Cursor& cursor) { return step(cursor, true); }
jet::Status RecordPosition::stepPrevious(jet::Cursor& cursor) { return step(cursor, false); }

// The bar's moves stop at the end they move towards: the last record going forward, the first
// going back.
jet::Status RecordPosition::step(jet::Cursor& cursor, bool forward) {
  const std::optional<jet::RowId>& neighbour = forward ? deletedNext_ : deletedPrevious_;
  const auto toEnd = [&] { return forward ? cursor.MoveLast() : cursor.MoveFirst(); };
  jet::Status s;
  switch (place_) {
    case Place::kBeforeFirst:
      s = cursor.MoveFirst();
      break;
    case Place::kAfterDelete:
      s = neighbour ? cursor.MoveTo(*neighbour) : toEnd();
      break;
    case Place::kAtCursor:
    case Place::kReadFailed:
      s = forward ? cursor.MoveNext() : cursor.MovePrevious();
      break;
  }
  // On the last of three rows, MoveNext reaches the end and toEnd returns to row three. A
  // remembered neighbour that has since gone is handled the same way; any other failure keeps its
  // status.
  if (gone(s) || (s.ok() && cursor.at_end())) s = toEnd();
  // Not backward even for a step back: toEnd has already tried the first row, so a cursor still at
  // its end means an empty table, not a place before the first.
  return arrive(s, cursor, false);
}

void RecordPosition::rememberNeighbours(jet::Cursor& cursor) {
  const jet::RowId doomed = cursor.row_id();
  deletedNext_.reset();
  deletedPrevious_.reset();
  if (cursor.MoveNext().ok() && !cursor.at_end()) deletedNext_ = cursor.row_id();
  // With rows A, B, C and B doomed, the cursor is on C by now, so it must return to B before
  // stepping back to A.
  if (cursor.MoveTo(doomed).ok() && cursor.MovePrevious().ok() && !cursor.at_end())
    deletedPrevious_ = cursor.row_id();
  cursor.MoveTo(doomed);
}
