#include "records/machine_choice.h"

#include <algorithm>

#include "schema/schema_names.h"
#include "values/whole_number.h"

QString machineEntry(const QString& machineIdText, const QString& descriptionText) {
  return machineIdText + QLatin1Char(',') + descriptionText;
}

jet::Status listMachineEntries(jet::Cursor& machines, QStringList* entries) {
  const jet::TableDef& table = machines.table();
  const int idColumn = table.ColumnIndex(schema::kMachineId);
  const int descriptionColumn = table.ColumnIndex(schema::kMachineDescription);
  if (idColumn < 0 || descriptionColumn < 0) {
    return jet::Status(jet::ErrorCode::kNotFound, "The table " + table.name +
                                                      " lacks the field MACHINE_ID or "
                                                      "MACHINE_DESCRIPTION.");
  }
  JET_RETURN_IF_ERROR(machines.MoveFirst());
  while (!machines.at_end()) {
    jet::Result<jet::Value> id = machines.Get(idColumn);
    if (!id.ok()) return id.status();
    jet::Result<jet::Value> description = machines.Get(descriptionColumn);
    if (!description.ok()) return description.status();
    entries->append(machineEntry(valuetext::of(*id), valuetext::of(*description)));
    JET_RETURN_IF_ERROR(machines.MoveNext());
  }
  return jet::Status::Ok();
}

Outcome<> ChosenMachines::choose(const QString& entryText) {
  if (count() >= kCapacity) {
    return fail(QStringLiteral(
                    "A cell takes at most %1 machines. This machine was not chosen; click CONFIRM "
                    "to assign the %1 machines chosen.")
                    .arg(kCapacity));
  }
  const qsizetype comma = entryText.indexOf(QLatin1Char(','));
  const QString numberText = comma < 0 ? entryText : entryText.left(comma);
  const whole::Conversion number = whole::fromText(numberText);
  if (!number) {
    return fail(QStringLiteral(
                    "No machine was chosen: \"%1\" does not begin with a machine number. Choose a "
                    "machine from the list.")
                    .arg(entryText));
  }
  const int16_t machine = *number.value;
  if (std::find(machines_.begin(), machines_.end(), machine) != machines_.end()) {
    return fail(QStringLiteral("Machine %1 is chosen already.").arg(machine));
  }
  machines_.push_back(machine);
  return {};
}

QString ChosenMachines::text() const {
  QString out;
  for (size_t i = 0; i < machines_.size(); ++i) {
    if (i > 0) out += QLatin1Char(',');
    out += whole::toText(machines_[i]);
  }
  return out;
}

std::vector<int16_t> machinesNotYetAssigned(const std::vector<int16_t>& chosen,
                                            const std::vector<int64_t>& alreadyAssigned) {
  std::vector<int16_t> out;
  for (int16_t m : chosen) {
    if (std::find(alreadyAssigned.begin(), alreadyAssigned.end(), m) == alreadyAssigned.end()) {
      out.push_back(m);
    }
  }
  return out;
}

QString machineNumbersInWords(const std::vector<int16_t>& machines) {
  QString out;
  for (size_t i = 0; i < machines.size(); ++i) {
    if (i > 0) out += i + 1 == machines.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
    out += whole::toText(machines[i]);
  }
  return out;
}
