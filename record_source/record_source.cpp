// The record source: opening and closing, the fields of the current record, the data version
// and enabling. Moves are in record_source_moves.cpp, new records and whole-table writes in
// record_source_writes.cpp, bound text boxes in bound_fields.cpp.
#include "record_source/record_source.h"

#include <QMetaMethod>

#include "record_source/record_source_state.h"
#include "values/plant_database.h"
#include "values/typed_value.h"
#include "values/whole_number.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

RecordSource::RecordSource(const QString& table, QObject* parent)
    : QObject(parent), d_(std::make_unique<State>()) {
  d_->table = table;
}

RecordSource::~RecordSource() {
  // Screens close their sources and show what was refused; one destroyed without that has no
  // one left to tell, and its typing is lost.
  if (!close()) qWarning("%s", qPrintable(d_->error));
  for (Binding& b : d_->bindings)
    if (b.box) b.box->removeEventFilter(this);
}

QString RecordSource::table() const { return d_->table; }
QString RecordSource::errorText() const { return d_->error; }
bool RecordSource::isOpen() const { return d_->cursor != nullptr; }
jet::Cursor* RecordSource::cursor() { return d_->cursor.get(); }
jet::Database* RecordSource::database() { return d_->db.get(); }

// Leaves the source closed with the reason in errorText. The bindings lose their columns before
// refreshBoxes runs, so it empties the boxes without asking the released cursor for a column type.
void RecordSource::failOpen(const QString& text) {
  d_->cursor.reset();
  d_->db.reset();
  d_->columnNames.clear();
  for (Binding& b : d_->bindings) b.column = -1;
  d_->error = text;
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
  // Kept only once both the database and the cursor have opened, so isOpen can test the cursor
  // alone.
  d_->db = std::move(db).value();
  d_->cursor = std::move(cursor).value();
  d_->error.clear();

  // columnNames, wholeColumn and newValues run parallel with one entry per table column, so one
  // field index fits all three.
  d_->columnNames.clear();
  d_->wholeColumn.clear();
  for (const jet::ColumnDef& c : d_->cursor->table().columns) {
    d_->columnNames.push_back(qs(c.name));
    d_->wholeColumn.push_back(typed::isWholeColumn(c.type));
  }
  d_->newValues.assign(d_->columnNames.size(), std::nullopt);
  // A box bound while the source was closed got column -1, as there were no names to search; its
  // column is found here, before refreshBoxes needs it.
  for (Binding& b : d_->bindings) b.column = fieldIndex(b.field);
  d_->newRecord = false;
  d_->position.atCursor();
  refreshBoxes();
  announce();
  return true;
}

// Pending edits are written first, while cursor and database still exist. The source then closes
// whether or not that worked; false means the record was not written.
bool RecordSource::close() {
  if (!d_->db) return true;
  const bool written = leaveRecord(Leaving::kClose);
  d_->newRecord = false;
  d_->position.atCursor();
  d_->cursor.reset();
  d_->db.reset();
  d_->columnNames.clear();
  for (Binding& b : d_->bindings) {
    // The boxes keep their text, which now counts as shown rather than as an edit waiting to be
    // written.
    b.shown = b.typed;
    b.column = -1;
  }
  return written;
}

void RecordSource::announce() {
  // The flag is kept by the two notify functions below, so moves that nobody listens to emit
  // nothing.
  if (d_->announceConnected) emit currentChanged();
}

void RecordSource::connectNotify(const QMetaMethod& signal) {
  if (signal == QMetaMethod::fromSignal(&RecordSource::currentChanged))
    d_->announceConnected = true;
}

void RecordSource::disconnectNotify(const QMetaMethod& signal) {
  // Qt passes an invalid signal when all signals are disconnected at once, so that case must go on
  // to the check below. Other listeners may remain after a single disconnect, hence the question
  // to Qt instead of simply clearing the flag.
  if (signal.isValid() && signal != QMetaMethod::fromSignal(&RecordSource::currentChanged)) return;
  d_->announceConnected = isSignalConnected(QMetaMethod::fromSignal(&RecordSource::currentChanged));
}

// ---- fields ----

int RecordSource::fieldIndex(const QString& name) const {
  // Case is ignored, so "name" finds "NAME". While the source is closed the list is empty and
  // every name gives -1.
  for (size_t i = 0; i < d_->columnNames.size(); ++i)
    if (d_->columnNames[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

jet::Value RecordSource::value(int field) const {
  if (field < 0 || static_cast<size_t>(field) >= d_->columnNames.size()) return {};
  // A new record stands over the cursor's row, so its values are taken first; a column not yet set
  // gives a default Value.
  if (d_->newRecord) {
    const auto& v = d_->newValues[static_cast<size_t>(field)];
    return v ? *v : jet::Value();
  }
  if (!d_->onRecord()) return {};
  return typed::stored(*d_->cursor, field);
}

jet::Value RecordSource::value(const QString& name) const { return value(fieldIndex(name)); }

QString RecordSource::text(const QString& name) const {
  const int field = fieldIndex(name);
  // Must come before the type lookup: -1 is no column, and a closed source has no cursor to ask.
  if (field < 0) return QString();
  return valuetext::of(value(field), d_->cursor->table().columns[static_cast<size_t>(field)].type);
}

std::optional<uint64_t> RecordSource::dataVersion() {
  if (!d_->db) return std::nullopt;
  const jet::Result<uint64_t> version = d_->db->DataVersion();
  if (!version.ok()) return std::nullopt;
  return *version;
}

// ---- enabling ----

void RecordSource::setEnabled(bool enabled) {
  // Setting the same state again emits nothing, so a handler that sets it back to the current
  // value cannot loop.
  if (d_->enabled == enabled) return;
  d_->enabled = enabled;
  emit enabledChanged(enabled);
}

bool RecordSource::isEnabled() const { return d_->enabled; }
