// The bound text boxes of a record source: showing the current record, taking what the user
// types, and writing it into the record when the source leaves it.
#include <QEvent>
#include <QKeyEvent>

#include "record_source/record_source_messages.h"
#include "record_source/record_source_state.h"
#include "values/engine_warnings.h"
#include "values/plant_database.h"
#include "values/typed_value.h"
#include "values/whole_number.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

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

namespace {

bool inPrimaryKey(const jet::TableDef& table, int column) {
  for (const jet::IndexDef& index : table.indexes) {
    if (!index.primary) continue;
    for (const jet::IndexColumn& c : index.columns)
      if (c.column == column) return true;
  }
  return false;
}

// A column that must hold a value once the record is written.
bool needsValue(const jet::TableDef& table, int column) {
  const jet::ColumnDef& def = table.columns[static_cast<size_t>(column)];
  return (!def.nullable || inPrimaryKey(table, column)) && !def.autonumber &&
         def.default_value.empty();
}

}  // namespace

Outcome<> RecordSource::convertTyped(std::vector<std::optional<jet::Value>>* values) const {
  const jet::TableDef& def = d_->cursor->table();
  for (const Binding& b : d_->bindings) {
    if (b.column < 0 || !b.changed()) continue;
    const jet::ColumnDef& column = def.columns[static_cast<size_t>(b.column)];
    typed::Converted c = typed::convert(b.typed, column);
    if (!c.ok()) return fail(QStringLiteral("%1: %2").arg(qs(column.name), c.message()));
    (*values)[static_cast<size_t>(b.column)] = std::move(c).value();
  }
  return {};
}

Outcome<> RecordSource::checkEdits() const {
  if (!d_->cursor) return {};
  const jet::TableDef& def = d_->cursor->table();
  const bool newRecord = d_->newRecord || (!d_->onRecord() && hasPendingEdits());
  std::vector<std::optional<jet::Value>> values(def.columns.size());
  if (d_->newRecord) values = d_->newValues;
  if (Outcome<> typed = convertTyped(&values); !typed) return typed;
  for (size_t i = 0; i < values.size(); ++i) {
    // A new record stores every column; an update only those typed into.
    const bool written = newRecord || values[i].has_value();
    if (written && (!values[i] || values[i]->is_null()) && needsValue(def, static_cast<int>(i)))
      return fail(QStringLiteral("%1: a value is required").arg(qs(def.columns[i].name)));
  }
  return {};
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
  std::vector<std::optional<jet::Value>> values(def.columns.size());
  if (const Outcome<> typed = convertTyped(&values); !typed) {
    refuse(how, QString(), typed.message());
    return false;
  }
  jet::NamedValues changes;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]) changes.emplace_back(def.columns[i].name, std::move(*values[i]));
  const jet::Status s = d_->db->Update(def.name, d_->cursor->row_id(), changes);
  if (!s.ok()) {
    const QString fields = s.code() == jet::ErrorCode::kConstraint
                               ? sourcemessages::uniqueFields(def, changes)
                               : QString();
    refuse(how, fields, plantdb::refusalReason(s));
    return false;
  }
  enginewarnings::collect(*d_->db);
  for (Binding& b : d_->bindings) b.shown = b.typed;
  return true;
}

// Sets errorText() to the message for the user that a record was not written: which field and
// why, and what they can do. The screen shows it.
void RecordSource::refuse(Leaving how, const QString& field, const QString& reason) {
  using sourcemessages::Then;
  const Then then = how == Leaving::kClose ? Then::kLost
                    : d_->newRecord        ? Then::kCorrectOrGiveUpNew
                                           : Then::kCorrectOrEscape;
  d_->error = sourcemessages::refusal(d_->table, field, reason, then);
}
