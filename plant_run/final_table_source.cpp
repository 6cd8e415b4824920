/*
 * Walks database cursors and copies what the run needs out of them. Both readers of the run table
 * go through forEachRecord(), which looks up the field positions once, moves the cursor and hands
 * over one converted record at a time; the visitor decides whether to go on. A missing field or a
 * failed move becomes a failure that names the table, while a value that does not convert travels
 * inside the record for the collector to judge. The failure rates are read by a separate loop of
 * the same shape.
 */
#include "plant_run/final_table_source.h"

#include "base/sentence.h"
#include "jet/database.h"
#include "schema/schema_names.h"
#include "values/typed_value.h"

namespace finaltable {

namespace {

QString tableName(const jet::Cursor& cursor) { return QString::fromStdString(cursor.table().name); }

Failure readFault(const jet::Cursor& cursor, const jet::Status& status) {
  return readFailure(tableName(cursor), QString::fromStdString(status.message()));
}

// The position of each named field, or the message naming the missing one.
Outcome<std::vector<int>> fieldIndexes(const jet::Cursor& cursor,
                                       std::initializer_list<const char*> names) {
  std::vector<int> indexes;
  for (const char* name : names) {
    const int index = cursor.table().ColumnIndex(name);
    if (index < 0) {
      return fail(QStringLiteral("The table %1 has no field %2.")
                      .arg(tableName(cursor), QString::fromLatin1(name)));
    }
    indexes.push_back(index);
  }
  return indexes;
}

}  // namespace

Failure readFailure(const QString& table, const QString& why) {
  return fail(
      sentence::closed(QStringLiteral("The table %1 could not be read: %2").arg(table, why)));
}

WholeField wholeField(const jet::Value& value) {
  if (value.is_null()) return WholeField::empty();
  // Integers that fit 16 bits skip the text form. Others, such as 40000, fall through to the text
  // conversion, which supplies both the failure reason and the text for the message.
  if (value.kind() == jet::Value::Kind::kInt && value.int_value() >= INT16_MIN &&
      value.int_value() <= INT16_MAX) {
    return WholeField{static_cast<int16_t>(value.int_value()), decimalreading::ReadFailure::kNone,
                      QString()};
  }
  const QString text = valuetext::of(value);
  WholeField field = WholeField::fromText(text);
  if (field.value) field.text.clear();
  return field;
}

Outcome<> forEachRecord(jet::Cursor& final, const std::function<bool(const Record&)>& visit) {
  const Outcome<std::vector<int>> fields =
      fieldIndexes(final, {schema::kProcessPlanId, schema::kMachineId, schema::kMachineTime});
  if (!fields) return fields.failure();

  jet::Status s = final.MoveFirst();
  while (s.ok() && !final.at_end()) {
    const Record record{wholeField(typed::stored(final, (*fields)[0])),
                        wholeField(typed::stored(final, (*fields)[1])),
                        wholeField(typed::stored(final, (*fields)[2]))};
    // A visitor that stops the walk is no read failure, so the outcome is a success; collectFrom()
    // learns of a refusal from finish() instead.
    if (!visit(record)) return {};
    s = final.MoveNext();
  }
  // The loop ends at the end of the table and also on a failed move; only the status tells them
  // apart.
  if (!s.ok()) return readFault(final, s);
  return {};
}

Collection collectFrom(jet::Cursor& final) {
  Collector collector;
  const Outcome<> read =
      forEachRecord(final, [&](const Record& record) { return collector.add(record); });
  if (!read) return read.failure();
  return std::move(collector).finish();
}

Outcome<std::vector<Record>> readAll(jet::Cursor& final) {
  std::vector<Record> records;
  const Outcome<> read = forEachRecord(final, [&](const Record& record) {
    records.push_back(record);
    return true;
  });
  if (!read) return read.failure();
  return records;
}

Outcome<QStringList> readFailureRates(jet::Cursor& machines, int count) {
  QStringList rates;
  // Answered before the field lookup, so a count of 0 needs no such field in the table.
  if (count <= 0) return rates;
  const Outcome<std::vector<int>> fields = fieldIndexes(machines, {schema::kFailureRate});
  if (!fields) return fields.failure();

  // A Single column's rates arrive widened to double; written for their column they stay short.
  const int field = (*fields)[0];
  const jet::ColumnType column = machines.table().columns[static_cast<size_t>(field)].type;
  jet::Status s = machines.MoveFirst();
  while (s.ok() && !machines.at_end() && rates.size() < count) {
    rates << valuetext::of(typed::stored(machines, field), column, true);
    s = machines.MoveNext();
  }
  if (!s.ok()) return readFault(machines, s);
  return rates;
}

}  // namespace finaltable
