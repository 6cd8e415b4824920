// A plant run without windows: the four steps the screens take, each over one open handle of
// the plant database, for a program that prepares and starts runs by itself. The screens call
// the same functions underneath (the headers named below), so a run made here is the run the
// screens would make.
//
//   Outcome<std::unique_ptr<jet::Database>> db = plantdb::open();  // values/plant_database.h
//   Outcome<legalparts::CellScan> cell = plantrun::legalParts(**db, "3");
//   Outcome<int> records = plantrun::createInputs(**db, {4, 7}, "3");
//   Outcome<QStringList> files = plantrun::createTextFiles(**db);
//   Outcome<simcommand::Command> command = plantrun::simulatorCommand(**db, "100");
//   Outcome<std::vector<qint64>> started = plantrun::startSimulator(*command);
//
// Every failure carries the message the screen would show, complete as it stands. Paths are the
// fixed ones mapped for this system (base/paths.h; tests point drive C elsewhere with
// paths::setDriveRoot()). Choosing the combination itself, with the checks the selection screen
// makes, is selection::PartTypeSelection (plant_run/part_type_selection.h).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/outcome.h"
#include "jet/database.h"
#include "plant_run/legal_parts.h"
#include "plant_run/simulator_command.h"

namespace plantrun {

// "SELECT  CELL": the machines of the cell shown as `cellText` (its CELL_ID as text, "3") and
// its legal parts, from MACHINE_CELL_XREF and PROCESS_PLAN_STEP (legal_parts.h).
Outcome<legalparts::CellScan> legalParts(jet::Database& db, const QString& cellText);

// "CREATE INPUTS FOR THIS COMBINATION": rewrites the run table FINAL with the steps of
// `combination` (the part number at combination index 1, 2, ...) in the cell `cellText`, in one
// save, whole or not at all (run_table_generation.h). Gives the number of records written.
// Does not check the combination against the legal parts; PartTypeSelection does.
Outcome<int> createInputs(jet::Database& db, const std::vector<int16_t>& combination,
                          const QString& cellText);

// "CREATE TEXT FILES": writes the simulator's input files of every part type of FINAL into the
// mapped "c:\files" (final_table.h, input_files.h). Gives the local paths written, in order.
Outcome<QStringList> createTextFiles(jet::Database& db);

// "RUN SIMULATION" up to the start: the simulator's command line from FINAL, the number of
// parts as typed (`partsText`, converted by the whole-number rule) and the failure rates of
// the first MACHINE records (simulator_command.h). Starts nothing.
Outcome<simcommand::Command> simulatorCommand(jet::Database& db, const QString& partsText);

// The last two over cursors the caller holds, as the Run Simulation screen does with its record
// sources: `final` on FINAL; `machines` is asked for a cursor on MACHINE only when the run uses
// machines, and fails with the message to show.
Outcome<QStringList> createTextFiles(jet::Cursor& final);
Outcome<simcommand::Command> simulatorCommand(
    jet::Cursor& final, const std::function<Outcome<jet::Cursor*>()>& machines,
    const QString& partsText);

// Starts "c:/files/clear", then the simulator with `command`, neither waited for
// (simulator_launch.h). Gives their process ids, clear's first.
Outcome<std::vector<qint64>> startSimulator(const simcommand::Command& command);

}  // namespace plantrun
