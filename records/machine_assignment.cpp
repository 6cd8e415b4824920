#include "records/machine_assignment.h"

#include <algorithm>

#include "record_source/record_source.h"
#include "records/cell_machines.h"
#include "records/machine_choice.h"
#include "schema/schema_names.h"
#include "values/typed_value.h"

Outcome<Assignment> assignMachines(RecordSource& xref, const QString& cellIdText,
                                   const std::vector<int16_t>& chosen) {
  Assignment out;
  if (chosen.empty()) {
    return fail(
        QStringLiteral("No machine is chosen: nothing was written. Choose machines "
                       "with \"Select  ->\" first."));
  }
  if (cellIdText.isEmpty()) {
    return fail(QStringLiteral(
        "The machines were not assigned: the Cell ID box is empty. Type the cell's ID and click "
        "CONFIRM again."));
  }
  jet::Cursor* cursor = xref.cursor();
  if (!cursor) {
    return fail(QStringLiteral("The machines were not assigned: %1").arg(xref.errorText()));
  }
  const jet::TableDef& table = cursor->table();
  const int column = table.ColumnIndex(schema::kCellId);
  if (column >= 0) {
    const typed::Converted converted = typed::convert(cellIdText, table.columns[column]);
    if (!converted.ok()) {
      return fail(
          QStringLiteral("The machines were not assigned: the cell ID cannot be stored, %1. "
                         "Correct the Cell ID and click CONFIRM again.")
              .arg(converted.message()));
    }
  }
  CellMachines assigned;
  const jet::Status scanned = findMachinesOfCell(*cursor, cellIdText, &assigned);
  if (!scanned.ok()) {
    return fail(QStringLiteral("The machines were not assigned: %1")
                    .arg(QString::fromStdString(scanned.message())));
  }
  const std::vector<int16_t> toWrite = machinesNotYetAssigned(chosen, assigned.numbers);
  for (int16_t m : chosen) {
    if (std::find(toWrite.begin(), toWrite.end(), m) == toWrite.end())
      out.alreadyThere.push_back(m);
  }
  // A cell has at most kCapacity machines: the run preparation works on that many.
  const size_t total = assigned.texts.size() + toWrite.size();
  if (total > static_cast<size_t>(ChosenMachines::kCapacity)) {
    return fail(
        QStringLiteral("Cell %1 has %2 machines already; %3 more would make %4, more than the %5 "
                       "a cell can have. Nothing was written.")
            .arg(cellIdText)
            .arg(assigned.texts.size())
            .arg(toWrite.size())
            .arg(total)
            .arg(ChosenMachines::kCapacity));
  }
  QString failure;
  for (int16_t m : toWrite) {
    if (!xref.addNew()) {
      failure = xref.errorText();
      break;
    }
    xref.setValue(QString::fromLatin1(schema::kCellId), jet::Value::Text(cellIdText.toStdString()));
    xref.setValue(QString::fromLatin1(schema::kMachineId), jet::Value::Int(m));
    if (!xref.save()) {
      failure = xref.errorText();
      break;
    }
    out.written.push_back(m);
  }
  QStringList parts;
  if (!out.alreadyThere.empty()) {
    parts << QStringLiteral("Cell %1 has machine%2 %3 already; %4 not written again.")
                 .arg(cellIdText, out.alreadyThere.size() == 1 ? QString() : QStringLiteral("s"),
                      machineNumbersInWords(out.alreadyThere),
                      out.alreadyThere.size() == 1 ? QStringLiteral("it was")
                                                   : QStringLiteral("they were"));
  }
  if (!failure.isNull()) {
    const std::vector<int16_t> notWritten(toWrite.begin() + out.written.size(), toWrite.end());
    parts << QStringLiteral("The database refused machine %1: %2")
                 .arg(notWritten.front())
                 .arg(failure);
    parts << (out.written.empty() ? QStringLiteral("No machine was written.")
                                  : QStringLiteral("Written: %1. Not written: %2.")
                                        .arg(machineNumbersInWords(out.written),
                                             machineNumbersInWords(notWritten)));
  }
  if (!failure.isNull()) return fail(parts.join(QLatin1Char('\n')));
  out.notice = parts.join(QLatin1Char('\n'));
  return out;
}
