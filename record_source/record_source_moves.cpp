// The record source's moves and deletion: each move first leaves the record (writing what was
// typed into it), then moves the place kept by RecordPosition, then refreshes the bound boxes.
#include "record_source/record_source.h"
#include "record_source/record_source_state.h"
#include "values/engine_warnings.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

bool RecordSource::finishMove(const jet::Status& status) {
  if (!status.ok()) d_->error = qs(status.message());
  refreshBoxes();
  announce();
  return status.ok();
}

bool RecordSource::move(jet::Status (RecordPosition::*how)(jet::Cursor&)) {
  if (!d_->cursor) return false;
  if (!leaveRecord(Leaving::kMove)) return false;
  return finishMove((d_->position.*how)(*d_->cursor));
}

bool RecordSource::moveFirst() { return move(&RecordPosition::first); }
bool RecordSource::moveLast() { return move(&RecordPosition::last); }
bool RecordSource::movePrevious() { return move(&RecordPosition::previous); }
bool RecordSource::stepNext() { return move(&RecordPosition::stepNext); }
bool RecordSource::stepPrevious() { return move(&RecordPosition::stepPrevious); }

bool RecordSource::moveNext() {
  // Scans by UI-free code move a source without bound boxes along its table: nothing to leave,
  // nothing to refresh.
  if (d_->cursor && d_->bindings.empty() && !d_->newRecord) {
    const jet::Status s = d_->position.next(*d_->cursor);
    if (!s.ok()) d_->error = qs(s.message());
    announce();
    return s.ok();
  }
  return move(&RecordPosition::next);
}

bool RecordSource::eof() const { return !d_->cursor || !d_->position.onRecord(*d_->cursor); }

bool RecordSource::moveFailedReading() const {
  return d_->position.place() == RecordPosition::Place::kReadFailed;
}

bool RecordSource::deleteCurrent() {
  if (d_->newRecord) {
    // Deleting the record being added means not adding it.
    dropNewRecord();
    refreshBoxes();
    announce();
    return true;
  }
  if (!d_->onRecord()) {
    d_->error =
        QStringLiteral("There is no current record to delete in the table %1.").arg(d_->table);
    return false;
  }
  // The neighbours are remembered, so that the next move goes on from where the row stood.
  jet::Cursor& c = *d_->cursor;
  const jet::RowId doomed = c.row_id();
  d_->position.rememberNeighbours(c);
  const jet::Status s = d_->db->Delete(c.table().name, doomed);
  if (!s.ok()) {
    d_->error = qs(s.message());
    return false;
  }
  enginewarnings::collect(*d_->db);
  d_->position.deleted();
  refreshBoxes();
  announce();
  return true;
}
