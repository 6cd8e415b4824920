#include "simulation/run_table_generation.h"

#include "data/record_source.h"
#include "data/schema_names.h"
#include "jet/database.h"
#include "simulation/column_fit.h"
#include "simulation/run_table_plan.h"

namespace runtable {

namespace {

const QString kUnchanged = QStringLiteral("FINAL was not changed.");

// A reason to be set inside a sentence: without its own full stop.
QString inSentence(QString reason) {
  while (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  return reason;
}

Generation notWritten(const QString& why) {
  return Generation{false, 0,
                    QStringLiteral("The run table was not written: %1. %2").arg(inSentence(why), kUnchanged)};
}

QString sourceError(const RecordSource& source, const char* what) {
  const QString error = source.errorText();
  return error.isEmpty() ? QStringLiteral("%1 %2").arg(source.table(), QString::fromLatin1(what))
                         : error;
}

// Every record of FINAL, field by field, so that it can be put back. Autonumber fields are left
// out: the database fills them.
bool snapshot(RecordSource& final, std::vector<jet::NamedValues>* rows, QString* failure) {
  jet::Cursor* cursor = final.cursor();
  const jet::TableDef& table = cursor->table();
  for (jet::Status s = cursor->MoveFirst();; s = cursor->MoveNext()) {
    if (!s.ok()) {
      *failure = QString::fromStdString(s.message());
      return false;
    }
    if (cursor->at_end()) break;
    jet::NamedValues row;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      if (table.columns[c].autonumber) continue;
      jet::Result<jet::Value> value = cursor->Get(static_cast<int>(c));
      if (!value.ok()) {
        *failure = QString::fromStdString(value.status().message());
        return false;
      }
      row.emplace_back(table.columns[c].name, std::move(value).value());
    }
    rows->push_back(std::move(row));
  }
  return true;
}

// Deletes every record, walking from the first to the end, then makes sure from the first
// record again that none is left. `limit` bounds the deletes, so that a delete that reports
// success without removing anything cannot loop for ever.
bool empty(RecordSource& final, size_t limit, int* deleted, QString* failure) {
  if (!final.moveFirst()) {
    *failure = sourceError(final, "could not be read");
    return false;
  }
  for (size_t count = 0; !final.eof(); ++count) {
    if (count == limit) {
      *failure = QStringLiteral("FINAL still holds records after every record was deleted");
      return false;
    }
    if (!final.deleteCurrent()) {
      *failure = sourceError(final, "refused a delete");
      return false;
    }
    ++*deleted;
    const bool moved = final.moveNext() && (!final.eof() || final.moveFirst());
    if (!moved) {
      *failure = sourceError(final, "could not be read");
      return false;
    }
  }
  return true;
}

bool fill(RecordSource& final, const std::vector<jet::NamedValues>& records, int* saved,
          QString* failure) {
  for (const jet::NamedValues& record : records) {
    if (!final.addNew()) {
      *failure = sourceError(final, "refused a new record");
      return false;
    }
    for (const auto& [field, value] : record) final.setValue(QString::fromStdString(field), value);
    if (!final.save()) {
      *failure = sourceError(final, "refused a record");
      final.deleteCurrent();  // drops the refused new record, so that no later move retries it
      return false;
    }
    ++*saved;
  }
  return true;
}

// The number of records of FINAL, or -1 when it cannot be read.
int countRecords(RecordSource& final) {
  jet::Cursor* cursor = final.cursor();
  if (!cursor) return -1;
  int count = 0;
  for (jet::Status s = cursor->MoveFirst();; s = cursor->MoveNext()) {
    if (!s.ok()) return -1;
    if (cursor->at_end()) return count;
    ++count;
  }
}

}  // namespace

Generation replaceAll(RecordSource& final, const std::vector<jet::NamedValues>& records) {
  if (!final.isOpen() || !final.cursor() || !final.database()) {
    return notWritten(sourceError(final, "could not be opened"));
  }
  const jet::Result<jet::TableDef> table = final.database()->GetTable(schema::kFinal);
  if (!table.ok()) return notWritten(QString::fromStdString(table.status().message()));
  if (!table->writable) {
    return notWritten(QStringLiteral("FINAL cannot be written (%1)")
                          .arg(QString::fromStdString(table->read_only_reason)));
  }
  // Every value is checked, and texts converted for their columns, before anything is deleted.
  std::vector<jet::NamedValues> fitted = records;
  for (jet::NamedValues& record : fitted) {
    for (auto& [field, value] : record) {
      const int column = table->ColumnIndex(field);
      if (column < 0) {
        return notWritten(QStringLiteral("FINAL has no field %1").arg(QString::fromStdString(field)));
      }
      columnfit::Fitted f = columnfit::fit(table->columns[static_cast<size_t>(column)], value);
      if (!f.failure.isEmpty()) return notWritten(f.failure);
      value = std::move(f.value);
    }
  }

  std::vector<jet::NamedValues> previous;
  QString failure;
  if (!snapshot(final, &previous, &failure)) return notWritten(failure);

  int deleted = 0;
  int saved = 0;
  if (empty(final, previous.size(), &deleted, &failure) && fill(final, fitted, &saved, &failure)) {
    return Generation{true, saved, {}};
  }
  if (deleted == 0 && saved == 0) return notWritten(failure);

  // Half done: put the previous run table back rather than leave a part of either.
  int deletedAgain = 0;
  int restored = 0;
  QString restoreFailure;
  if (empty(final, static_cast<size_t>(saved) + previous.size(), &deletedAgain, &restoreFailure) &&
      fill(final, previous, &restored, &restoreFailure)) {
    return Generation{false, 0,
                      QStringLiteral("The run table could not be written: %1. The previous run "
                                     "table was put back: FINAL holds what it held before.")
                          .arg(inSentence(failure))};
  }
  const int left = countRecords(final);
  const QString holds = left < 0 ? QStringLiteral("FINAL could not be read to count its records")
                                 : QStringLiteral("FINAL now holds %1 records").arg(left);
  return Generation{
      false, 0,
      QStringLiteral("The run table could not be written: %1. Putting back the previous run table "
                     "failed as well (%2). %3, neither the previous run table nor the new one: "
                     "press \"CREATE INPUTS FOR THIS COMBINATION\" again to rewrite it.")
          .arg(inSentence(failure), inSentence(restoreFailure), holds)};
}

Generation generate(RecordSource& steps, RecordSource& final,
                    const std::vector<int16_t>& combination, const QString& cellId) {
  if (!steps.isOpen() || !steps.cursor()) return notWritten(sourceError(steps, "could not be opened"));
  const StepsRead read = readSteps(*steps.cursor(), combination);
  if (!read.error.isEmpty()) return notWritten(read.error);
  const Plan plan = planRunTable(read.steps, combination, cellId);
  if (!plan.error.isEmpty()) return notWritten(plan.error);
  return replaceAll(final, plan.records);
}

}  // namespace runtable
