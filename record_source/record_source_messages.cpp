#include "record_source/record_source_messages.h"

#include <QStringList>

#include "base/sentence.h"

namespace sourcemessages {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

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

QString refusal(const QString& table, const QString& field, const QString& reason, Then then) {
  QString text = QStringLiteral("The record of the table %1 was not saved.\n").arg(table);
  text += field.isEmpty() ? reason : QStringLiteral("%1: %2").arg(field, reason);
  text = sentence::closed(text);
  switch (then) {
    case Then::kLost:
      return text + QStringLiteral("\nThe changes typed into this record are lost.");
    case Then::kCorrectOrGiveUpNew:
      return text + QStringLiteral(
                        "\nCorrect the text and move again, or press Escape in a box to give up "
                        "the new record.");
    case Then::kCorrectOrEscape:
      break;
  }
  return text + QStringLiteral(
                    "\nCorrect the text and move again, or press Escape in a box to get the "
                    "stored values back.");
}

}  // namespace sourcemessages
