/*
 * Turns the records of a run table into part types, refusing the whole table at the first record
 * that breaks a rule. A Collector is fed with add() in table order and emptied once with finish(),
 * which gives either the part types or the stored refusal. The refusal text doubles as the state:
 * while it is empty, records are accepted, and once it is set, add() returns false without looking
 * at the record. The WholeField makers pair a number with its failure reason, which fieldFault()
 * later words.
 */
#include "plant_run/final_table.h"

#include <utility>

#include "schema/key_encoding.h"
#include "schema/schema_names.h"

namespace finaltable {

WholeField WholeField::of(int16_t v) {
  return WholeField{v, decimalreading::ReadFailure::kNone, QString::number(v)};
}

WholeField WholeField::empty() {
  return WholeField{std::nullopt, decimalreading::ReadFailure::kEmpty, QString()};
}

WholeField WholeField::fromText(const QString& text) {
  const whole::Conversion conversion = whole::fromText(text);
  return WholeField{conversion.value, conversion.failure, text};
}

QString recordName(int recordNumber) {
  return QStringLiteral("Record %1 of the run table FINAL").arg(recordNumber);
}

QString fieldFault(const char* fieldName, const WholeField& field) {
  const QString name = QString::fromLatin1(fieldName);
  switch (field.failure) {
    case decimalreading::ReadFailure::kEmpty:
      return QStringLiteral("has no %1").arg(name);
    case decimalreading::ReadFailure::kOutOfRange:
      return QStringLiteral("has %1 %2, which is outside the whole numbers -32768 to 32767")
          .arg(name, field.text);
    case decimalreading::ReadFailure::kNotANumber:
    case decimalreading::ReadFailure::kNone:
      break;
  }
  return QStringLiteral("has %1 \"%2\", which is not a number").arg(name, field.text);
}

// Drops what was gathered so far and returns false, so add() can end with it in one statement. The
// reason must not be empty, since an empty refusal_ means that nothing is wrong.
bool Collector::refuse(QString reason) {
  partTypes_.clear();
  refusal_ = std::move(reason);
  return false;
}

bool Collector::add(const Record& record) {
  if (!refusal_.isEmpty()) return false;
  ++recordNumber_;
  const auto where = [this] { return recordName(recordNumber_); };

  const std::pair<const char*, const WholeField*> fields[] = {
      {schema::kProcessPlanId, &record.processPlanId},
      {schema::kMachineId, &record.machineId},
      {schema::kMachineTime, &record.machineTime},
  };
  for (const auto& [name, field] : fields) {
    if (!field->value)
      return refuse(where() + QLatin1Char(' ') + fieldFault(name, *field) + QLatin1Char('.'));
  }
  const int16_t processPlanId = *record.processPlanId.value;
  const int16_t machine = *record.machineId.value;

  const int index = keys::hundreds(processPlanId);
  if (index < 1 || index > kMaxPartTypes) {
    return refuse(where() +
                  QStringLiteral(" has PROCESS_PLAN_ID %1, whose hundreds (%2) are not a part "
                                 "type index from 1 to %3.")
                      .arg(processPlanId)
                      .arg(index)
                      .arg(kMaxPartTypes));
  }
  // The last part type is the highest so far, as the vector grows only at its end. An equal index
  // continues that part type; a lower one would mean returning to a part type already passed.
  const int current = partTypes_.empty() ? 0 : partTypes_.back().index;
  if (index < current) {
    return refuse(where() +
                  QStringLiteral(" has PROCESS_PLAN_ID %1, of part type %2, after records of "
                                 "part type %3: the records of each part type must stand "
                                 "together, part types in ascending order.")
                      .arg(processPlanId)
                      .arg(index)
                      .arg(current));
  }
  if (machine < 1 || machine > kMaxMachine) {
    return refuse(where() +
                  QStringLiteral(" has MACHINE_ID %1; the machines of a run are numbered 1 to %2.")
                      .arg(machine)
                      .arg(kMaxMachine));
  }
  // Fills gaps so that index equals position plus one: if the first record is of part type 3,
  // types 1 and 2 are added without steps. Afterwards the last entry is the one the record belongs
  // to.
  while (static_cast<int>(partTypes_.size()) < index) {
    partTypes_.push_back(PartType{static_cast<int16_t>(partTypes_.size() + 1), {}});
  }
  std::vector<Step>& steps = partTypes_.back().steps;
  if (static_cast<int>(steps.size()) == kMaxSteps) {
    return refuse(where() +
                  QStringLiteral(" is step %1 of part type %2; a part type has at most %3 steps.")
                      .arg(kMaxSteps + 1)
                      .arg(index)
                      .arg(kMaxSteps));
  }
  // PROCESS_PLAN_ID 203 on machine 4 becomes mask 8 and plan 3 of part type 2.
  steps.push_back(
      Step{keys::machineMask(machine), *record.machineTime.value, keys::planNumber(processPlanId)});
  return true;
}

Collection Collector::finish() && {
  if (!refusal_.isEmpty()) return fail(std::move(refusal_));
  return std::move(partTypes_);
}

Collection collectPartTypes(const std::vector<Record>& records) {
  Collector collector;
  for (const Record& record : records) {
    if (!collector.add(record)) break;
  }
  return std::move(collector).finish();
}

}  // namespace finaltable
