/*
 * Works out the simulator's arguments and refuses a run whose values do not fit. runValues()
 * converts the typed number and takes the other two figures from the FINAL records; the caller
 * then fetches the failure rates for that many machines and passes both to command(), which builds
 * the argument list. Refusals go through refused(), so each message ends with the statement that
 * nothing was started.
 */
#include "plant_run/simulator_command.h"

#include "base/paths.h"
#include "schema/key_encoding.h"
#include "schema/schema_names.h"

namespace simcommand {

namespace {

const QString kNothingStarted = QStringLiteral(" Nothing was started.");

Failure refused(const QString& reason) { return fail(reason + kNothingStarted); }

QString partsFault(const QString& text, const whole::Conversion& conversion) {
  const QString ask = QStringLiteral(" Please enter a whole number of parts, at most 32767.");
  switch (conversion.failure) {
    case decimalreading::ReadFailure::kEmpty:
      return QStringLiteral("The number of parts is empty.") + ask;
    case decimalreading::ReadFailure::kNotANumber:
      return QStringLiteral("The number of parts \"%1\" is not a number.").arg(text) + ask;
    case decimalreading::ReadFailure::kOutOfRange:
    case decimalreading::ReadFailure::kNone:
      break;
  }
  return QStringLiteral("The number of parts \"%1\" is out of range.").arg(text) + ask;
}

}  // namespace

Outcome<RunValues> runValues(const QString& partsText,
                             const std::vector<finaltable::Record>& finalRecords) {
  // Every whole number is passed on, 0 and negative ones too: the simulator tells the user that
  // such a run has nothing to simulate.
  const whole::Conversion parts = whole::fromText(partsText);
  if (!parts) return refused(partsFault(partsText, parts));

  if (finalRecords.empty()) {
    return refused(
        QStringLiteral("The run table FINAL is empty, so there are no part types to simulate. "
                       "Create the inputs for a combination of part types first."));
  }
  const int lastNumber = static_cast<int>(finalRecords.size());
  const finaltable::WholeField& lastId = finalRecords.back().processPlanId;
  if (!lastId.value) {
    return refused(finaltable::recordName(lastNumber) + QStringLiteral(", the last, ") +
                   finaltable::fieldFault(schema::kProcessPlanId, lastId) + QLatin1Char('.'));
  }
  // The last record stands for the whole run: an id of 302 gives 3 part types, while 45 gives 0
  // and is refused. This relies on the records standing in ascending combination index, the order
  // in which planRunTable() lists them.
  const int partTypes = keys::hundreds(*lastId.value);
  if (partTypes < 1 || partTypes > finaltable::kMaxPartTypes) {
    return refused(
        finaltable::recordName(lastNumber) +
        QStringLiteral(", the last, has PROCESS_PLAN_ID %1, whose hundreds (%2) are not a "
                       "number of part types from 1 to %3.")
            .arg(*lastId.value)
            .arg(partTypes)
            .arg(finaltable::kMaxPartTypes));
  }

  // Starting from 0 means that ids of 0 or below never raise the result. Ids 2, 5 and 3 give 5, so
  // rates are needed for machines 1 to 5 although 1 and 4 do not occur.
  int machines = 0;
  for (int i = 0; i < lastNumber; ++i) {
    const finaltable::WholeField& machine = finalRecords[static_cast<size_t>(i)].machineId;
    if (!machine.value) {
      return refused(finaltable::recordName(i + 1) + QLatin1Char(' ') +
                     finaltable::fieldFault(schema::kMachineId, machine) + QLatin1Char('.'));
    }
    // Refused before the maximum is taken, which keeps machines within 0 to 10 and the later cast
    // to int16_t lossless.
    if (*machine.value > kMaxMachines) {
      return refused(finaltable::recordName(i + 1) +
                     QStringLiteral(" has MACHINE_ID %1; the simulator takes at most %2 machines.")
                         .arg(*machine.value)
                         .arg(kMaxMachines));
    }
    if (*machine.value > machines) machines = *machine.value;
  }

  RunValues values;
  values.parts = *parts.value;
  values.partTypes = static_cast<int16_t>(partTypes);
  values.machines = static_cast<int16_t>(machines);
  return values;
}

Outcome<Command> command(const RunValues& values, const QStringList& failureRates) {
  // With 5 machines and 3 rates the message names machine 4, the first without one. The check also
  // keeps at(i) below within the list.
  if (failureRates.size() < values.machines) {
    return refused(
        QStringLiteral(
            "The run uses machines 1 to %1, but the table MACHINE has only %2 record(s), so "
            "machine %3 has no failure rate.")
            .arg(values.machines)
            .arg(failureRates.size())
            .arg(failureRates.size() + 1));
  }
  Command result;
  result.program = paths::localPath(QString::fromLatin1(paths::kPlantProgram));
  result.arguments << paths::localPath(QString::fromLatin1(paths::kInputDirArgument))
                   << whole::toText(values.partTypes) << whole::toText(values.machines)
                   << whole::toText(values.parts);
  // Surplus rates are ignored. Position decides the machine: item 0 belongs to machine 1.
  for (int i = 0; i < values.machines; ++i) result.arguments << failureRates.at(i);
  return result;
}

// Joined without quoting, so a blank inside an argument looks the same as a separator.
QString Command::text() const { return (QStringList{program} + arguments).join(QLatin1Char(' ')); }

}  // namespace simcommand
