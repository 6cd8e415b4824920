// RecordSource: a screen's cursor on one table of the plant database, with text boxes bound to
// fields of its current record.
//
// A screen owns its record sources. Each opens the database file (the mapped "C:\Ostrevan.mdb")
// by itself, shared and writable, stands on the first record, and closes with its screen.
//
// Bound text boxes show their field of the current record after every move. Text the user
// changed in them is written into the record (or into the new record begun by addNew()) when the
// source leaves that record (a move, addNew) or closes; a new record in which nothing was typed
// is dropped. Text typed while no record is current (an empty table, after a deletion) is stored
// as a new record rather than lost. A new record with values set by setValue() but not saved is
// stored when the source leaves it, like typed text. If the database refuses what was typed,
// nothing of that record is written, the source stays on it with the typed text still in the
// boxes, and the move returns false with errorText() naming the field and the reason.
//
// The source shows no window: every failure is returned (false, with errorText() a complete
// message) and the screen, or the navigation bar for the user's own moves, shows it once.
// Where the source stands between its records is kept by RecordPosition (record_position.h),
// which names the places (on a record, before the first, past the last, after a delete, a read
// failed) and the moves between them; a new record stands over one of those places.
//
// Table order is the order in which records were added; a saved new record comes after all
// existing ones and this source sees it at once, others at their next read.
//
// After a refusal the user can either correct the text and move again (or close), or press
// Escape in one of the source's bound boxes: that puts the stored values of the record back in
// every bound box (for a new record: empties them, so that it is dropped at the next move). A
// refusal while the source closes cannot keep the record: close() returns false, and the message
// says that the typed changes were not saved.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/outcome.h"
#include "jet/database.h"

class QLineEdit;
class RecordPosition;

class RecordSource : public QObject {
  Q_OBJECT

 public:
  explicit RecordSource(const QString& table, QObject* parent = nullptr);
  ~RecordSource() override;  // closes: pending bound edits are written first

  // Opens the database and the table and stands on the first record. On failure returns false
  // and errorText() says why, naming the mapped path; the source then behaves as an empty table.
  bool open();
  // Writes pending bound edits, then closes the file. Returns false when the edits were refused
  // and are lost; errorText() then says so.
  bool close();
  bool isOpen() const;
  QString table() const;
  // The last failure, for the caller's message: why the source could not open (complete), why
  // a move could not read the file, a refused bound edit (the complete message for the user),
  // or why save() or deleteCurrent() was refused (the field and the reason).
  QString errorText() const;

  // Moves. Leaving a record writes its pending bound edits first; if they are refused the source
  // stays on the record and the move returns false with the message in errorText(). A move that
  // cannot read the file also returns false with errorText() set, and leaves no record current
  // (moveFailedReading()).
  bool moveFirst();
  bool moveNext();  // past the last record: eof() is true
  bool movePrevious();
  bool moveLast();
  // The navigation bar's moves: like moveNext() and movePrevious(), but they stay on the last
  // (first) record instead of going past it. After deleteCurrent() they stand on the record
  // that followed (preceded) the deleted one.
  bool stepNext();
  bool stepPrevious();
  // True when the last move failed because the file could not be read (rather than because
  // typed text was refused); no record is then current.
  bool moveFailedReading() const;
  // True when no record is current: an empty table, a move past the last, after deleteCurrent().
  bool eof() const;

  // Fields of the current record, or of the new record while one is being edited. Names match
  // without regard to case; an unknown name or no current record gives a null value.
  int fieldIndex(const QString& name) const;  // -1 when the table has no such field
  jet::Value value(const QString& name) const;
  jet::Value value(int field) const;
  // The value's text form (whole numbers as decimal digits, null as empty).
  QString text(const QString& name) const;

  // Starts an empty new record: set field and the bound boxes now work on it; nothing is stored.
  bool addNew();
  bool isNewRecord() const;
  // Sets a field of the new record: a whole number, a text (the database converts it to the
  // column's kind), or a value read from another source, taken unchanged.
  void setValue(const QString& name, const jet::Value& value);
  // Stores the new record after all others. On refusal returns false with errorText() set;
  // nothing is stored and the new record stays pending.
  bool save();
  // Removes the current record; no record is current until the next move.
  bool deleteCurrent();
  // Replaces every record of the table by `records` (field by field, in table order) in one
  // save: afterwards the table holds exactly them and the source stands on the first. Pending
  // edits are written first. On refusal (of a pending edit, of any of `records`, or of the save)
  // returns false with errorText() set; the table keeps every record it had and the source stays
  // where it was.
  bool replaceAll(const std::vector<jet::NamedValues>& records);

  // A number that changes whenever the database file may have changed since it was last asked:
  // a save through this source, another source or another program. Data read from the file and
  // kept aside stays exact while the number stays the same. Empty when the source is not open
  // or the file cannot be read (kept data must then be read again).
  std::optional<uint64_t> dataVersion();

  // While disabled the navigation bar is greyed and the user cannot move the source.
  void setEnabled(bool enabled);
  bool isEnabled() const;

  // Binds a text box to a field of the current record.
  void bind(QLineEdit* box, const QString& field);
  // True when a bound box holds text the user changed that is not yet written.
  bool hasPendingEdits() const;
  // The checks that writing the pending edits would face, made without writing anything: the
  // text of every changed bound box converts for its column, and a new record (or typing while
  // no record is current) leaves no required or primary-key field without a value. Fails with
  // the field and the reason ("PART_DESCRIPTION: the text is longer than ...").
  Outcome<> checkEdits() const;
  // Puts the current record's stored values back into the bound boxes, dropping what was typed
  // (Escape in a bound box does the same).
  void discardEdits();

  // Direct access for fast scans by UI-free code; null when the source is not open.
  jet::Cursor* cursor();
  jet::Database* database();

 signals:
  // After every move, addNew(), deleteCurrent() and open(): bound boxes have been refreshed.
  void currentChanged();
  void enabledChanged(bool enabled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;

 private:
  struct State;
  enum class Leaving { kMove, kClose };
  bool leaveRecord(Leaving how);
  bool writeBoundEdits(Leaving how);
  bool insertNewRecord(Leaving how, bool fromLeaving);
  void dropNewRecord();
  bool move(jet::Status (RecordPosition::*how)(jet::Cursor&));
  bool finishMove(const jet::Status& status);
  Outcome<> convertTyped(std::vector<std::optional<jet::Value>>* values) const;
  void refreshBoxes();
  void announce();
  void refuse(Leaving how, const QString& field, const QString& reason);
  void failOpen(const QString& text);
  std::unique_ptr<State> d_;
};
