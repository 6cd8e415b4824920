#include "data/record_source.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/paths.h"
#include "data/messages.h"
#include "data/typed_value.h"
#include "data/whole_number.h"

namespace {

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

// The open failure last shown and the screen (parent) of its source, so that the other sources
// of the same screen, opening right after with the same failure, do not repeat the message.
// Cleared when a source opens or a failed one goes away.
struct ShownFailure {
  const QObject* screen = nullptr;
  QString text;
  void clear() {
    screen = nullptr;
    text.clear();
  }
};

ShownFailure& lastOpenFailureShown() {
  static ShownFailure shown;
  return shown;
}

QString fixedDatabasePath() { return QString::fromLatin1(paths::kDatabase); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString openFailureReason(const QString& local, const jet::Status& status) {
  switch (status.code()) {
    case jet::ErrorCode::kNotADatabase:
      return QStringLiteral("it is not an Access 2000 database (%1)").arg(qs(status.message()));
    case jet::ErrorCode::kUnsupportedFormat:
      return QStringLiteral("it is not in the Access 2000 format (%1)").arg(qs(status.message()));
    case jet::ErrorCode::kEncrypted:
      return QStringLiteral("it is protected by a password or encrypted");
    case jet::ErrorCode::kLocked:
      return QStringLiteral("another program holds it locked (%1)").arg(qs(status.message()));
    case jet::ErrorCode::kReadOnly:
      return QStringLiteral("it cannot be written (%1)").arg(qs(status.message()));
    default:
      break;
  }
  if (!QFileInfo::exists(local)) return QStringLiteral("the file does not exist");
  return qs(status.message());
}

// The fields of the unique indexes that a refused write touched, for a message in the user's
// terms ("PART_ID"), or empty when none is known.
QString uniqueFields(const jet::TableDef& def, const jet::NamedValues& written) {
  QStringList names;
  for (const jet::IndexDef& index : def.indexes) {
    if (!index.unique && !index.primary) continue;
    bool touched = false;
    for (const jet::IndexColumn& c : index.columns)
      for (const auto& w : written)
        if (def.ColumnIndex(w.first) == c.column) touched = true;
    if (!touched) continue;
    for (const jet::IndexColumn& c : index.columns) {
      if (c.column < 0 || static_cast<size_t>(c.column) >= def.columns.size()) continue;
      const QString name = qs(def.columns[static_cast<size_t>(c.column)].name);
      if (!names.contains(name)) names << name;
    }
  }
  return names.join(QStringLiteral(", "));
}

// What a refused write means to the user.
QString refusalReason(const jet::Status& status) {
  if (status.code() == jet::ErrorCode::kConstraint)
    return QStringLiteral("another record already has this value (%1)").arg(qs(status.message()));
  return qs(status.message());
}

}  // namespace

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

RecordSource::RecordSource(const QString& table, QObject* parent)
    : QObject(parent), d_(std::make_unique<State>()) {
  d_->table = table;
  if (parent && parent->isWidgetType()) d_->messageParent = static_cast<QWidget*>(parent);
}

RecordSource::~RecordSource() {
  // The parent may be half destroyed by now: a refusal while closing gets a box of its own.
  d_->messageParent = nullptr;
  close();
  if (d_->openFailed) lastOpenFailureShown().clear();
  for (Binding& b : d_->bindings)
    if (b.box) b.box->removeEventFilter(this);
}

QString RecordSource::table() const { return d_->table; }
QString RecordSource::errorText() const { return d_->error; }
bool RecordSource::isOpen() const { return d_->cursor != nullptr; }
jet::Cursor* RecordSource::cursor() { return d_->cursor.get(); }
jet::Database* RecordSource::database() { return d_->db.get(); }
void RecordSource::setMessageParent(QWidget* parent) { d_->messageParent = parent; }

void RecordSource::failOpen(const QString& text) {
  d_->cursor.reset();
  d_->db.reset();
  d_->columnNames.clear();
  for (Binding& b : d_->bindings) b.column = -1;
  d_->error = text;
  d_->openFailed = true;
  ShownFailure& shown = lastOpenFailureShown();
  if (shown.text != text || shown.screen != parent() || !parent()) {
    shown.screen = parent();
    shown.text = text;
    messages::show(d_->messageParent, text);
  }
  refreshBoxes();
  announce();
}

bool RecordSource::open() {
  if (isOpen()) return true;
  const QString local = paths::localPath(QString::fromLatin1(paths::kDatabase));
  const QString where = local == fixedDatabasePath()
                            ? fixedDatabasePath()
                            : QStringLiteral("%1 (%2)").arg(fixedDatabasePath(), local);
  const QString cannot = QStringLiteral("The database %1 could not be opened: ").arg(where);

  if (!QFileInfo::exists(local)) {
    failOpen(cannot + QStringLiteral("the file does not exist."));
    return false;
  }
  // A file nobody may write is read-only also for an administrator, who could write it anyway.
  const QFileInfo info(local);
  const QFile::Permissions anyWrite =
      QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (!info.isWritable() || !(info.permissions() & anyWrite)) {
    failOpen(cannot + QStringLiteral("the file is read-only."));
    return false;
  }
  auto db = jet::Database::Open(QFile::encodeName(local).toStdString(), jet::OpenMode::kReadWrite);
  if (!db) {
    failOpen(cannot + openFailureReason(local, db.status()) + QLatin1Char('.'));
    return false;
  }
  auto cursor = (*db)->OpenCursor(d_->table.toStdString());
  if (!cursor) {
    failOpen(QStringLiteral("The table %1 of the database %2 could not be opened: %3.")
                 .arg(d_->table, where, qs(cursor.status().message())));
    return false;
  }
  d_->db = std::move(db).value();
  d_->cursor = std::move(cursor).value();
  d_->openFailed = false;
  lastOpenFailureShown().clear();
  d_->error.clear();

  d_->columnNames.clear();
  d_->wholeColumn.clear();
  for (const jet::ColumnDef& c : d_->cursor->table().columns) {
    d_->columnNames.push_back(qs(c.name));
    d_->wholeColumn.push_back(c.type == jet::ColumnType::kByte ||
                              c.type == jet::ColumnType::kInteger ||
                              c.type == jet::ColumnType::kLong);
  }
  d_->newValues.assign(d_->columnNames.size(), std::nullopt);
  for (Binding& b : d_->bindings) b.column = fieldIndex(b.field);
  d_->newRecord = false;
  d_->afterDelete = false;
  refreshBoxes();
  announce();
  return true;
}

void RecordSource::close() {
  if (!d_->db) return;
  leaveRecord(Leaving::kClose);
  d_->newRecord = false;
  d_->afterDelete = false;
  d_->cursor.reset();
  d_->db.reset();
  d_->columnNames.clear();
  for (Binding& b : d_->bindings) {
    b.shown = b.typed;
    b.column = -1;
  }
}

// ---- moves ----

void RecordSource::announce() {
  if (d_->announceConnected) emit currentChanged();
}

void RecordSource::connectNotify(const QMetaMethod& signal) {
  if (signal == QMetaMethod::fromSignal(&RecordSource::currentChanged))
    d_->announceConnected = true;
}

void RecordSource::disconnectNotify(const QMetaMethod& signal) {
  if (signal.isValid() && signal != QMetaMethod::fromSignal(&RecordSource::currentChanged)) return;
  d_->announceConnected = isSignalConnected(QMetaMethod::fromSignal(&RecordSource::currentChanged));
}

bool RecordSource::finishMove(const jet::Status& status, bool backward) {
  d_->afterDelete = false;
  d_->beforeFirst = backward && status.ok() && d_->cursor->at_end();
  d_->readFailed = !status.ok();
  if (!status.ok()) d_->error = qs(status.message());
  refreshBoxes();
  announce();
  return status.ok();
}

bool RecordSource::moveFirst() {
  if (!d_->cursor) return false;
  if (!leaveRecord(Leaving::kMove)) return false;
  return finishMove(d_->cursor->MoveFirst());
}

bool RecordSource::moveLast() {
  if (!d_->cursor) return false;
  if (!leaveRecord(Leaving::kMove)) return false;
  return finishMove(d_->cursor->MoveLast());
}

bool RecordSource::moveNext() {
  jet::Cursor* c = d_->cursor.get();
  if (!c) return false;
  // Fast path for scans: nothing bound, nothing pending.
  if (d_->bindings.empty() && !d_->newRecord && !d_->afterDelete && !d_->beforeFirst) {
    const jet::Status s = c->MoveNext();
    d_->readFailed = !s.ok();
    if (!s.ok()) d_->error = qs(s.message());
    announce();
    return s.ok();
  }
  if (!leaveRecord(Leaving::kMove)) return false;
  if (d_->afterDelete) {
    jet::Status s;
    if (d_->deletedNext) s = c->MoveTo(*d_->deletedNext);
    if (!d_->deletedNext || s.code() == jet::ErrorCode::kNotFound) {
      // Nothing followed the deleted row (or it went as well): past the last record.
      s = c->MoveLast();
      if (s.ok() && !c->at_end()) s = c->MoveNext();
    }
    return finishMove(s);
  }
  if (d_->beforeFirst) return finishMove(c->MoveFirst());
  return finishMove(c->MoveNext());
}

bool RecordSource::movePrevious() {
  jet::Cursor* c = d_->cursor.get();
  if (!c) return false;
  if (!leaveRecord(Leaving::kMove)) return false;
  if (d_->afterDelete) {
    jet::Status s;
    if (d_->deletedPrevious) s = c->MoveTo(*d_->deletedPrevious);
    if (!d_->deletedPrevious || s.code() == jet::ErrorCode::kNotFound) {
      s = c->MoveFirst();
      if (s.ok() && !c->at_end()) s = c->MovePrevious();
    }
    return finishMove(s, true);
  }
  if (d_->beforeFirst) return finishMove(jet::Status::Ok(), true);  // stays before the first
  return finishMove(c->MovePrevious(), true);
}

bool RecordSource::stepNext() {
  jet::Cursor* c = d_->cursor.get();
  if (!c) return false;
  if (!leaveRecord(Leaving::kMove)) return false;
  jet::Status s;
  if (d_->beforeFirst && !d_->afterDelete) s = c->MoveFirst();
  else if (d_->afterDelete && d_->deletedNext) s = c->MoveTo(*d_->deletedNext);
  else if (!d_->afterDelete) s = c->MoveNext();
  if (d_->afterDelete && !d_->deletedNext) s = c->MoveLast();
  if (s.code() == jet::ErrorCode::kNotFound || (s.ok() && c->at_end())) s = c->MoveLast();
  return finishMove(s);
}

bool RecordSource::stepPrevious() {
  jet::Cursor* c = d_->cursor.get();
  if (!c) return false;
  if (!leaveRecord(Leaving::kMove)) return false;
  jet::Status s;
  if (d_->beforeFirst && !d_->afterDelete) s = c->MoveFirst();
  else if (d_->afterDelete && d_->deletedPrevious) s = c->MoveTo(*d_->deletedPrevious);
  else if (!d_->afterDelete) s = c->MovePrevious();
  if (d_->afterDelete && !d_->deletedPrevious) s = c->MoveFirst();
  if (s.code() == jet::ErrorCode::kNotFound || (s.ok() && c->at_end())) s = c->MoveFirst();
  return finishMove(s);
}

bool RecordSource::eof() const {
  return !d_->cursor || d_->afterDelete || d_->readFailed || d_->cursor->at_end();
}

bool RecordSource::moveFailedReading() const { return d_->readFailed; }

// ---- fields ----

int RecordSource::fieldIndex(const QString& name) const {
  for (size_t i = 0; i < d_->columnNames.size(); ++i)
    if (d_->columnNames[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

jet::Value RecordSource::value(int field) const {
  if (field < 0 || static_cast<size_t>(field) >= d_->columnNames.size()) return {};
  if (d_->newRecord) {
    const auto& v = d_->newValues[static_cast<size_t>(field)];
    return v ? *v : jet::Value();
  }
  if (!d_->onRecord()) return {};
  if (d_->wholeColumn[static_cast<size_t>(field)]) {
    int64_t v = 0;
    return d_->cursor->GetInt(field, &v) ? jet::Value::Int(v) : jet::Value();
  }
  jet::Result<jet::Value> r = d_->cursor->Get(field);
  if (!r) return {};
  return std::move(r).value();
}

jet::Value RecordSource::value(const QString& name) const { return value(fieldIndex(name)); }

QString RecordSource::text(const QString& name) const {
  const int field = fieldIndex(name);
  if (field < 0) return QString();
  return valuetext::of(value(field), d_->cursor->table().columns[static_cast<size_t>(field)].type);
}

// ---- new records, deletion ----

bool RecordSource::addNew() {
  if (!d_->cursor) {
    d_->error = d_->error.isEmpty() ? QStringLiteral("The table %1 is not open.").arg(d_->table)
                                    : d_->error;
    return false;
  }
  if (!leaveRecord(Leaving::kMove)) return false;
  d_->newRecord = true;
  d_->newValues.assign(d_->columnNames.size(), std::nullopt);
  refreshBoxes();
  announce();
  return true;
}

bool RecordSource::isNewRecord() const { return d_->newRecord; }

void RecordSource::setValue(const QString& name, const jet::Value& value) {
  const int field = fieldIndex(name);
  if (!d_->newRecord) {
    d_->error = QStringLiteral("No new record has been started on the table %1.").arg(d_->table);
    return;
  }
  if (field < 0) {
    d_->error = QStringLiteral("The table %1 has no field %2.").arg(d_->table, name);
    return;
  }
  d_->newValues[static_cast<size_t>(field)] = value;
  // Boxes bound to the field show the value, unless the user has typed into them.
  d_->refreshing = true;
  for (Binding& b : d_->bindings) {
    if (b.column != field || b.changed()) continue;
    b.shown = b.typed =
        valuetext::of(value, d_->cursor->table().columns[static_cast<size_t>(field)].type);
    if (b.box) b.box->setText(b.shown);
  }
  d_->refreshing = false;
}

bool RecordSource::save() {
  if (!d_->newRecord) {
    d_->error = QStringLiteral("No new record has been started on the table %1.").arg(d_->table);
    return false;
  }
  if (!insertNewRecord(Leaving::kMove, false)) return false;
  refreshBoxes();
  announce();
  return true;
}

void RecordSource::dropNewRecord() {
  d_->newRecord = false;
  d_->newValues.assign(d_->columnNames.size(), std::nullopt);
}

// Stores the new record with its set values and the text typed into its bound boxes, then
// stands on it. A refusal stores nothing and keeps the new record; when it comes from leaving
// the record, the user is told which field was refused and why.
bool RecordSource::insertNewRecord(Leaving how, bool fromLeaving) {
  const jet::TableDef& def = d_->cursor->table();
  std::vector<std::optional<jet::Value>> values = d_->newValues;
  for (const Binding& b : d_->bindings) {
    if (b.column < 0 || !b.changed()) continue;
    const jet::ColumnDef& column = def.columns[static_cast<size_t>(b.column)];
    typed::Converted c = typed::convert(b.typed, column);
    if (!c.ok()) {
      d_->error = QStringLiteral("%1: %2").arg(qs(column.name), c.failure);
      if (fromLeaving) refuse(how, qs(column.name), c.failure);
      return false;
    }
    values[static_cast<size_t>(b.column)] = std::move(c.value);
  }
  jet::NamedValues named;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]) named.emplace_back(def.columns[i].name, std::move(*values[i]));

  jet::Result<jet::RowId> row = d_->db->Insert(def.name, named);
  if (!row) {
    const QString fields = row.status().code() == jet::ErrorCode::kConstraint
                               ? uniqueFields(def, named)
                               : QString();
    d_->error = fields.isEmpty() ? refusalReason(row.status())
                                 : QStringLiteral("%1: %2").arg(fields, refusalReason(row.status()));
    if (fromLeaving) refuse(how, fields, refusalReason(row.status()));
    return false;
  }
  dropNewRecord();
  d_->afterDelete = false;
  d_->beforeFirst = false;
  d_->readFailed = false;
  const jet::Status s = d_->cursor->MoveTo(*row);
  if (!s.ok()) d_->error = qs(s.message());
  return true;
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
    d_->error = QStringLiteral("There is no current record to delete in the table %1.")
                    .arg(d_->table);
    return false;
  }
  jet::Cursor* c = d_->cursor.get();
  const jet::RowId doomed = c->row_id();
  // Remember the neighbours, so that the next move goes on from where the row stood.
  std::optional<jet::RowId> next;
  std::optional<jet::RowId> previous;
  if (c->MoveNext().ok() && !c->at_end()) next = c->row_id();
  if (c->MoveTo(doomed).ok() && c->MovePrevious().ok() && !c->at_end()) previous = c->row_id();
  c->MoveTo(doomed);

  const jet::Status s = d_->db->Delete(d_->cursor->table().name, doomed);
  if (!s.ok()) {
    d_->error = qs(s.message());
    return false;
  }
  d_->afterDelete = true;
  d_->deletedNext = next;
  d_->deletedPrevious = previous;
  refreshBoxes();
  announce();
  return true;
}

// ---- enabling ----

void RecordSource::setEnabled(bool enabled) {
  if (d_->enabled == enabled) return;
  d_->enabled = enabled;
  emit enabledChanged(enabled);
}

bool RecordSource::isEnabled() const { return d_->enabled; }

// ---- bound boxes ----

void RecordSource::bind(QLineEdit* box, const QString& field) {
  if (!box) return;
  Binding b;
  b.box = box;
  b.field = field;
  b.column = fieldIndex(field);
  d_->bindings.push_back(b);
  const size_t index = d_->bindings.size() - 1;
  connect(box, &QLineEdit::textChanged, this, [this, index](const QString& text) {
    if (d_->refreshing || index >= d_->bindings.size()) return;
    d_->bindings[index].typed = text;
  });
  box->installEventFilter(this);
  refreshBoxes();
}

bool RecordSource::hasPendingEdits() const {
  for (const Binding& b : d_->bindings)
    if (b.column >= 0 && b.changed()) return true;
  return false;
}

void RecordSource::discardEdits() {
  d_->refreshing = true;
  for (Binding& b : d_->bindings) {
    b.typed = b.shown;
    if (b.box && b.box->text() != b.shown) b.box->setText(b.shown);
  }
  d_->refreshing = false;
}

bool RecordSource::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      for (const Binding& b : d_->bindings) {
        if (b.box != watched) continue;
        if (!hasPendingEdits()) break;
        // Claim the key before any shortcut does, then give the stored values back.
        event->accept();
        if (type == QEvent::KeyPress) discardEdits();
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

void RecordSource::refreshBoxes() {
  if (d_->bindings.empty()) return;
  d_->refreshing = true;
  const bool on = d_->onRecord();
  for (Binding& b : d_->bindings) {
    QString text;
    if (b.column >= 0 && (on || d_->newRecord)) {
      const jet::ColumnType type = d_->cursor->table().columns[static_cast<size_t>(b.column)].type;
      text = valuetext::of(value(b.column), type);
    }
    b.shown = text;
    b.typed = text;
    if (b.box && b.box->text() != text) {
      b.box->setText(text);
      b.box->setCursorPosition(0);
    }
  }
  d_->refreshing = false;
}

// ---- writing bound edits ----

bool RecordSource::leaveRecord(Leaving how) {
  if (d_->newRecord) {
    if (!d_->newRecordTouched()) {
      dropNewRecord();
      return true;
    }
    return insertNewRecord(how, true);
  }
  if (!d_->onRecord()) {
    // Text typed while no record was current (an empty table, after a deletion) would be lost
    // on leaving: it becomes a new record, stored after all others.
    if (!d_->cursor || !hasPendingEdits()) return true;
    d_->newRecord = true;
    d_->newValues.assign(d_->columnNames.size(), std::nullopt);
    return insertNewRecord(how, true);
  }
  return writeBoundEdits(how);
}

// Writes what was typed into the bound boxes into the current record as one update; a field
// the column cannot take refuses the whole update.
bool RecordSource::writeBoundEdits(Leaving how) {
  if (!hasPendingEdits()) return true;
  const jet::TableDef& def = d_->cursor->table();
  jet::NamedValues changes;
  for (const Binding& b : d_->bindings) {
    if (b.column < 0 || !b.changed()) continue;
    const jet::ColumnDef& column = def.columns[static_cast<size_t>(b.column)];
    typed::Converted c = typed::convert(b.typed, column);
    if (!c.ok()) {
      d_->error = QStringLiteral("%1: %2").arg(qs(column.name), c.failure);
      refuse(how, qs(column.name), c.failure);
      return false;
    }
    changes.emplace_back(column.name, std::move(c.value));
  }
  const jet::Status s = d_->db->Update(def.name, d_->cursor->row_id(), changes);
  if (!s.ok()) {
    const QString fields =
        s.code() == jet::ErrorCode::kConstraint ? uniqueFields(def, changes) : QString();
    d_->error = fields.isEmpty() ? refusalReason(s)
                                 : QStringLiteral("%1: %2").arg(fields, refusalReason(s));
    refuse(how, fields, refusalReason(s));
    return false;
  }
  for (Binding& b : d_->bindings) b.shown = b.typed;
  return true;
}

// Tells the user that a record was not written: which field and why, and what they can do.
void RecordSource::refuse(Leaving how, const QString& field, const QString& reason) {
  QString text = QStringLiteral("The record of the table %1 was not saved.\n").arg(d_->table);
  text += field.isEmpty() ? reason : QStringLiteral("%1: %2").arg(field, reason);
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  if (how == Leaving::kClose) {
    text += QStringLiteral("\nThe changes typed into this record are lost.");
  } else if (d_->newRecord) {
    text += QStringLiteral(
        "\nCorrect the text and move again, or press Escape in a box to give up the new record.");
  } else {
    text += QStringLiteral(
        "\nCorrect the text and move again, or press Escape in a box to get the stored values "
        "back.");
  }
  messages::show(d_->messageParent, text);
}
