/*
 * Turns a combination of part types into the new contents of FINAL and saves them. generate() has
 * plannedRecords() read and plan the steps, then replaceAll() looks up FINAL, fits every value to
 * its column and hands the whole set to the engine in one call. The refusals before that call come
 * when nothing has been saved yet, so they can end with the statement that FINAL was not changed.
 */
#include "plant_run/run_table_generation.h"

#include "base/sentence.h"
#include "jet/database.h"
#include "plant_run/column_fit.h"
#include "plant_run/run_table_plan.h"
#include "schema/schema_names.h"
#include "values/engine_warnings.h"
#include "values/plant_database.h"

namespace runtable {

namespace {

const QString kUnchanged = QStringLiteral("FINAL was not changed.");

}  // namespace

Failure notWritten(const QString& why) {
  return fail(QStringLiteral("The run table was not written: %1. %2")
                  .arg(sentence::inner(why), kUnchanged));
}

Outcome<std::vector<jet::NamedValues>> fitToFinal(const jet::TableDef& final,
                                                  const std::vector<jet::NamedValues>& records) {
  // Works on a copy, so the caller's records stay as planned even when a later value is refused.
  std::vector<jet::NamedValues> fitted = records;
  for (jet::NamedValues& record : fitted) {
    for (auto& [field, value] : record) {
      const int column = final.ColumnIndex(field);
      // Has to come before the cast below: a negative column turned into size_t would index far
      // outside final.columns.
      if (column < 0) {
        return notWritten(
            QStringLiteral("FINAL has no field %1").arg(QString::fromStdString(field)));
      }
      Outcome<jet::Value> f = columnfit::fit(final.columns[static_cast<size_t>(column)], value);
      if (!f) return notWritten(f.message());
      value = std::move(f).value();
    }
  }
  return fitted;
}

Outcome<int> replaceAll(jet::Database& database, const std::vector<jet::NamedValues>& records) {
  const jet::Result<jet::TableDef> table = database.GetTable(schema::kFinal);
  if (!table.ok()) return notWritten(QString::fromStdString(table.status().message()));
  if (!table->writable) {
    return notWritten(QStringLiteral("FINAL cannot be written (%1)")
                          .arg(QString::fromStdString(table->read_only_reason)));
  }
  // Every value is checked, and texts converted for their columns, before the save.
  const Outcome<std::vector<jet::NamedValues>> fitted = fitToFinal(*table, records);
  if (!fitted) return fitted.failure();

  // One save: FINAL holds either the new run table whole or, on any refusal, what it held.
  const jet::Status saved = database.ReplaceRows(table->name, *fitted);
  // Engine warnings are gathered only after a save that succeeded; a refused one is reported
  // through its status instead.
  if (saved.ok()) enginewarnings::collect(database);
  if (!saved.ok()) return notWritten(plantdb::refusalReason(saved));
  // Counts FINAL records, not distinct steps: a part chosen twice counts its steps twice, and an
  // empty set gives 0.
  return static_cast<int>(fitted->size());
}

Outcome<std::vector<jet::NamedValues>> plannedRecords(jet::Cursor& steps,
                                                      const std::vector<int16_t>& combination,
                                                      const QString& cellId) {
  const Outcome<std::vector<Step>> read = readSteps(steps, combination);
  if (!read) return notWritten(read.message());
  Outcome<std::vector<jet::NamedValues>> plan = planRunTable(*read, combination, cellId);
  // planRunTable() words its refusal without saying what became of FINAL, so that is added here;
  // generate() then returns the failure untouched.
  if (!plan) return notWritten(plan.message());
  return plan;
}

Outcome<int> generate(jet::Cursor& steps, jet::Database& database,
                      const std::vector<int16_t>& combination, const QString& cellId) {
  const Outcome<std::vector<jet::NamedValues>> records = plannedRecords(steps, combination, cellId);
  if (!records) return records.failure();
  return replaceAll(database, *records);
}

}  // namespace runtable
