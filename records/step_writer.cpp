#include "records/step_writer.h"

#include "record_source/record_source.h"
#include "schema/schema_names.h"
#include "values/typed_value.h"

namespace {

QString stepsInWords(int n) {
  return n == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(n);
}

// "The step entered was" or "The 3 steps entered were".
QString enteredStepsWere(int n) {
  return n == 1 ? QStringLiteral("The step entered was")
                : QStringLiteral("The %1 steps entered were").arg(n);
}

}  // namespace

Outcome<> checkPartIdOfSteps(RecordSource& steps, const QString& partIdText, int entered) {
  if (partIdText.isEmpty()) {
    return fail(QStringLiteral(
                    "%1 not written: steps are stored under the part's ID, and the Part ID box is "
                    "empty. Type the part's ID and click DONE again.")
                    .arg(enteredStepsWere(entered)));
  }
  if (jet::Cursor* cursor = steps.cursor()) {
    const jet::TableDef& table = cursor->table();
    const int column = table.ColumnIndex(schema::kPartId);
    if (column >= 0) {
      const typed::Converted converted = typed::convert(partIdText, table.columns[column]);
      if (!converted.ok()) {
        return fail(QStringLiteral(
                        "%1 not written: the part ID cannot be stored, %2. Correct the Part ID and "
                        "click DONE again.")
                        .arg(enteredStepsWere(entered), converted.message()));
      }
    }
  }
  return {};
}

Outcome<> writePendingSteps(RecordSource& steps, const QString& partIdText, PendingSteps& pending) {
  if (pending.empty()) return {};
  const int entered = pending.count();
  if (Outcome<> id = checkPartIdOfSteps(steps, partIdText, entered); !id) return id;
  int written = 0;
  QString failure;
  for (const Step& step : pending.steps()) {
    if (!steps.addNew()) {
      failure = steps.errorText();
      break;
    }
    steps.setValue(QString::fromLatin1(schema::kProcessPlanId),
                   jet::Value::Int(step.processPlanId));
    steps.setValue(QString::fromLatin1(schema::kOperationNo), jet::Value::Int(step.operation));
    steps.setValue(QString::fromLatin1(schema::kMachineId), jet::Value::Int(step.machine));
    steps.setValue(QString::fromLatin1(schema::kMachineTime), jet::Value::Int(step.machineTime));
    steps.setValue(QString::fromLatin1(schema::kPartId),
                   jet::Value::Text(partIdText.toStdString()));
    if (!steps.save()) {
      failure = steps.errorText();
      break;
    }
    ++written;
  }
  pending.dropFirst(written);
  if (failure.isNull()) return {};
  return fail(
      QStringLiteral(
          "Of the %1 entered, %2 written; the database refused the next one: %3\nThe %4 not "
          "written are kept: click DONE to try again.")
          .arg(stepsInWords(entered),
               written == 1 ? QStringLiteral("1 was") : QStringLiteral("%1 were").arg(written),
               failure, stepsInWords(entered - written)));
}
