#include "data/record_source.h"

#include <QMetaMethod>

#include "data/messages.h"
#include "data/plant_database.h"
#include "data/record_source_messages.h"
#include "data/record_source_state.h"
#include "data/typed_value.h"
#include "data/whole_number.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

RecordSource::RecordSource(const QString& table, QObject* parent)
    : QObject(parent), d_(std::make_unique<State>()) {
  d_->table = table;
  if (parent && parent->isWidgetType()) d_->messageParent = static_cast<QWidget*>(parent);
}

RecordSource::~RecordSource() {
  // The parent may be half destroyed by now: a refusal while closing gets a box of its own.
  d_->messageParent = nullptr;
  close();
  if (d_->openFailed) sourcemessages::forgetOpenFailure();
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
  if (sourcemessages::firstOpenFailure(parent(), text)) messages::show(d_->messageParent, text);
  refreshBoxes();
  announce();
}

bool RecordSource::open() {
  if (isOpen()) return true;
  Outcome<std::unique_ptr<jet::Database>> db = plantdb::open();
  if (!db) {
    failOpen(db.message());
    return false;
  }
  auto cursor = (*db)->OpenCursor(d_->table.toStdString());
  if (!cursor) {
    failOpen(QStringLiteral("The table %1 of the database %2 could not be opened: %3.")
                 .arg(d_->table, plantdb::shownPath(), qs(cursor.status().message())));
    return false;
  }
  d_->db = std::move(db).value();
  d_->cursor = std::move(cursor).value();
  d_->openFailed = false;
  sourcemessages::forgetOpenFailure();
  d_->error.clear();

  d_->columnNames.clear();
  d_->wholeColumn.clear();
  for (const jet::ColumnDef& c : d_->cursor->table().columns) {
    d_->columnNames.push_back(qs(c.name));
    d_->wholeColumn.push_back(typed::isWholeColumn(c.type));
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
                               ? sourcemessages::uniqueFields(def, named)
                               : QString();
    d_->error = fields.isEmpty() ? plantdb::refusalReason(row.status())
                                 : QStringLiteral("%1: %2").arg(fields, plantdb::refusalReason(row.status()));
    if (fromLeaving) refuse(how, fields, plantdb::refusalReason(row.status()));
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

bool RecordSource::replaceAll(const std::vector<jet::NamedValues>& records) {
  if (!d_->cursor) {
    d_->error = d_->error.isEmpty() ? QStringLiteral("The table %1 is not open.").arg(d_->table)
                                    : d_->error;
    return false;
  }
  if (!leaveRecord(Leaving::kMove)) return false;
  const jet::Status s = d_->db->ReplaceRows(d_->cursor->table().name, records);
  if (!s.ok()) {
    d_->error = plantdb::refusalReason(s);
    return false;
  }
  d_->newRecord = false;
  d_->beforeFirst = false;
  return finishMove(d_->cursor->MoveFirst());
}

std::optional<uint64_t> RecordSource::dataVersion() {
  if (!d_->db) return std::nullopt;
  const jet::Result<uint64_t> version = d_->db->DataVersion();
  if (!version.ok()) return std::nullopt;
  return *version;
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

