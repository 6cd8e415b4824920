// The inner state of a RecordSource, shared by the files that implement it (the record source
// itself and its bound text boxes). Not for use outside data/.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "data/record_source.h"
#include "jet/database.h"

// One text box bound to one field. The typed text is kept here as well as in the box, so that
// edits still reach the table when the box is destroyed before its source closes.
struct Binding {
  QPointer<QLineEdit> box;
  QString field;
  int column = -1;  // position in the table's columns; -1 for a name the table lacks
  QString shown;    // what the last refresh put in the box
  QString typed;    // the box's text as last seen
  bool changed() const { return typed != shown; }
};

struct RecordSource::State {
  QString table;
  QString error;
  std::unique_ptr<jet::Database> db;
  std::unique_ptr<jet::Cursor> cursor;
  std::vector<QString> columnNames;
  std::vector<uint8_t> wholeColumn;  // Byte, Integer, Long: read through the cursor's fast path

  bool enabled = true;
  bool openFailed = false;

  // The new record begun by addNew(): values set by setValue(), by column.
  bool newRecord = false;
  std::vector<std::optional<jet::Value>> newValues;

  // After deleteCurrent() no record is current; the next move goes on from the deleted row's
  // neighbours.
  bool afterDelete = false;
  std::optional<jet::RowId> deletedNext;
  std::optional<jet::RowId> deletedPrevious;

  std::vector<Binding> bindings;
  bool refreshing = false;  // bound boxes are being filled: their changes are not typing
  bool announceConnected = false;
  QPointer<QWidget> messageParent;

  // The last move could not read the file: no record is current, so that a walk to the end
  // stops instead of repeating the failing move.
  bool readFailed = false;
  // A move went before the first record: the next move forward comes back to the first (the
  // cursor itself has only one end).
  bool beforeFirst = false;

  bool onRecord() const {
    return cursor && !newRecord && !afterDelete && !readFailed && !cursor->at_end();
  }
  bool newRecordTouched() const {
    for (const auto& v : newValues)
      if (v) return true;
    for (const Binding& b : bindings)
      if (b.column >= 0 && b.changed()) return true;
    return false;
  }
};

