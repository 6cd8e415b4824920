// The inner state of a RecordSource, shared by the files that implement it: opening and fields
// (record_source.cpp), moves and deletion (record_source_moves.cpp), new records
// (record_source_writes.cpp) and bound text boxes (bound_fields.cpp). Not for use outside
// record_source/.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "jet/database.h"
#include "record_source/record_position.h"
#include "record_source/record_source.h"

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

  // The new record begun by addNew(): values set by setValue(), by column.
  bool newRecord = false;
  std::vector<std::optional<jet::Value>> newValues;

  // Where the source stands (record_position.h); a new record stands over that place.
  RecordPosition position;

  std::vector<Binding> bindings;
  bool refreshing = false;  // bound boxes are being filled: their changes are not typing
  bool announceConnected = false;

  bool onRecord() const { return cursor && !newRecord && position.onRecord(*cursor); }
  bool newRecordTouched() const {
    for (const auto& v : newValues)
      if (v) return true;
    for (const Binding& b : bindings)
      if (b.column >= 0 && b.changed()) return true;
    return false;
  }
};
