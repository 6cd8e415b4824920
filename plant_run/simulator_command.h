// The simulator's command line: "c:/files/plant c:/files/ <part types> <machines> <parts>"
// followed by the failure rate of every machine from 1 to the number of machines.
//
// The program and its first argument are the fixed paths mapped for this system (on Windows
// they stand as written). Every argument travels as one item of a list to the started program,
// never through a shell, so no character in a failure rate can change what is run.
//
// Gathering happens in two steps, so that the caller reads only as many MACHINE records as the
// run needs: runValues() from the text of the number of parts and the records of FINAL, then
// command() with the failure rates of the first MACHINE records. Either refuses with a complete
// message; a refusal means nothing may be started.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "base/outcome.h"
#include "plant_run/final_table.h"

namespace simcommand {

inline constexpr int kMaxMachines = 10;  // the simulator takes failure rates of machines 1 to 10

struct RunValues {
  int16_t parts = 0;
  int16_t partTypes = 0;  // the hundreds of the last FINAL record's PROCESS_PLAN_ID
  int16_t machines = 0;   // the highest MACHINE_ID in FINAL, 0 when none is above 0
};

// The number of parts is the text converted by the whole-number rule (0100 is 100, 12.5 is 12,
// 13.5 is 14); every number in -32768..32767 is passed on, also 0 and negative ones.
Outcome<RunValues> runValues(const QString& partsText,
                             const std::vector<finaltable::Record>& finalRecords);

struct Command {
  QString program;        // local path of "c:/files/plant"
  QStringList arguments;  // the input folder, part types, machines, parts, failure rates
  // The command line as one text, its parts separated by single blanks (an empty failure rate
  // leaves two blanks in a row).
  QString text() const;
};

// `failureRates` are the text forms of the failure rates of MACHINE's records in table order,
// at least values.machines of them when the table has that many; the first values.machines are
// used, matched to machines by position.
Outcome<Command> command(const RunValues& values, const QStringList& failureRates);

}  // namespace simcommand
