#include "simulation/final_table_source.h"

#include "data/record_source.h"
#include "data/schema_names.h"
#include "jet/database.h"

namespace finaltable {

namespace {

// The text as a sentence: ended by a full stop unless it already ends in one.
QString sentence(QString text) {
  if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')) && !text.endsWith(QLatin1Char('?')))
    text += QLatin1Char('.');
  return text;
}

// Opens a source that failed to open with its screen, so a fixed file is picked up on the next
// press; returns why it cannot be read.
QString ensureOpen(RecordSource& source) {
  if (source.isOpen() || source.open()) return QString();
  return sentence(QStringLiteral("The table %1 could not be read: %2").arg(source.table(), source.errorText()));
}

QString readFault(RecordSource& source) {
  return sentence(QStringLiteral("The table %1 could not be read: %2").arg(source.table(), source.errorText()));
}

// The position of each named field, or the message naming the missing one.
QString fieldIndexes(RecordSource& source, std::initializer_list<const char*> names, std::vector<int>* indexes) {
  for (const char* name : names) {
    const int index = source.fieldIndex(QString::fromLatin1(name));
    if (index < 0) return QStringLiteral("The table %1 has no field %2.").arg(source.table(), QString::fromLatin1(name));
    indexes->push_back(index);
  }
  return QString();
}

}  // namespace

WholeField wholeField(const jet::Value& value) {
  if (value.is_null()) return WholeField::empty();
  if (value.kind() == jet::Value::Kind::kInt && value.int_value() >= INT16_MIN && value.int_value() <= INT16_MAX) {
    return WholeField{static_cast<int16_t>(value.int_value()), whole::Failure::kNone, QString()};
  }
  const QString text = valuetext::of(value);
  WholeField field = WholeField::fromText(text);
  if (field.value) field.text.clear();
  return field;
}

QString forEachRecord(RecordSource& final, const std::function<bool(const Record&)>& visit) {
  QString fault = ensureOpen(final);
  if (!fault.isEmpty()) return fault;
  std::vector<int> fields;
  fault = fieldIndexes(final, {schema::kProcessPlanId, schema::kMachineId, schema::kMachineTime}, &fields);
  if (!fault.isEmpty()) return fault;

  if (!final.moveFirst()) return readFault(final);
  while (!final.eof()) {
    const Record record{wholeField(final.value(fields[0])), wholeField(final.value(fields[1])),
                        wholeField(final.value(fields[2]))};
    if (!visit(record)) return QString();
    if (!final.moveNext()) return readFault(final);
  }
  return QString();
}

Collection collectFrom(RecordSource& final) {
  Collector collector;
  const QString fault = forEachRecord(final, [&](const Record& record) { return collector.add(record); });
  if (!fault.isEmpty()) return Collection{{}, fault};
  return std::move(collector).finish();
}

QString readAll(RecordSource& final, std::vector<Record>* records) {
  records->clear();
  return forEachRecord(final, [&](const Record& record) {
    records->push_back(record);
    return true;
  });
}

QString readFailureRates(RecordSource& machines, int count, QStringList* rates) {
  rates->clear();
  if (count <= 0) return QString();
  QString fault = ensureOpen(machines);
  if (!fault.isEmpty()) return fault;
  std::vector<int> fields;
  fault = fieldIndexes(machines, {schema::kFailureRate}, &fields);
  if (!fault.isEmpty()) return fault;

  // A Single column's rates arrive widened to double; written for their column they stay short.
  const jet::ColumnType column = machines.cursor()->table().columns[static_cast<size_t>(fields[0])].type;
  if (!machines.moveFirst()) return readFault(machines);
  while (!machines.eof() && rates->size() < count) {
    *rates << valuetext::of(machines.value(fields[0]), column, true);
    if (!machines.moveNext()) return readFault(machines);
  }
  return QString();
}

}  // namespace finaltable
