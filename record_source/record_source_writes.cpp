// The record source's writes of whole records: a new record begun by addNew() and stored by
// save() or on leaving it, and the replacement of the whole table.
#include "record_source/record_source.h"
#include "record_source/record_source_messages.h"
#include "record_source/record_source_state.h"
#include "values/engine_warnings.h"
#include "values/plant_database.h"
#include "values/typed_value.h"
#include "values/whole_number.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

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
// the record, errorText() is the whole message for the user (which field and why, and what
// they can do), else the field and the reason.
bool RecordSource::insertNewRecord(Leaving how, bool fromLeaving) {
  const jet::TableDef& def = d_->cursor->table();
  std::vector<std::optional<jet::Value>> values = d_->newValues;
  if (const Outcome<> typed = convertTyped(&values); !typed) {
    d_->error = typed.message();
    if (fromLeaving) refuse(how, QString(), typed.message());
    return false;
  }
  jet::NamedValues named;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]) named.emplace_back(def.columns[i].name, std::move(*values[i]));

  jet::Result<jet::RowId> row = d_->db->Insert(def.name, named);
  if (!row) {
    const QString fields = row.status().code() == jet::ErrorCode::kConstraint
                               ? sourcemessages::uniqueFields(def, named)
                               : QString();
    const QString reason = plantdb::refusalReason(row.status());
    d_->error = fields.isEmpty() ? reason : QStringLiteral("%1: %2").arg(fields, reason);
    if (fromLeaving) refuse(how, fields, reason);
    return false;
  }
  enginewarnings::collect(*d_->db);
  dropNewRecord();
  const jet::Status s = d_->cursor->MoveTo(*row);
  d_->position.atCursor();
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
  enginewarnings::collect(*d_->db);
  d_->newRecord = false;
  return finishMove(d_->position.first(*d_->cursor));
}
