/*
 * Connects each step of a plant run to one open database: an entry point opens the cursors it
 * needs and hands them to the functions that scan, plan, write or build the command. The steps
 * share no variables; they are linked through the table FINAL, which createInputs() fills and both
 * createTextFiles() and simulatorCommand() read, so a new combination has to be written first. A
 * failure travels up as a message, completed on the way where the caller must be told what did not
 * happen.
 */
#include "plant_run/plant_run.h"

#include <memory>

#include "plant_run/final_table_source.h"
#include "plant_run/input_files.h"
#include "plant_run/run_table_generation.h"
#include "plant_run/simulator_launch.h"
#include "schema/schema_names.h"

namespace plantrun {

namespace {

// A cursor on `table`, or why the table cannot be read.
Outcome<std::unique_ptr<jet::Cursor>> cursorOn(jet::Database& db, const char* table) {
  jet::Result<std::unique_ptr<jet::Cursor>> cursor = db.OpenCursor(table);
  if (!cursor) {
    // The message is left without an ending, because callers add their own, such as
    // kNothingWritten, or pass it on plain as legalParts() does.
    return finaltable::readFailure(QString::fromLatin1(table),
                                   QString::fromStdString(cursor.status().message()));
  }
  return std::move(cursor).value();
}

const QString kNothingStarted = QStringLiteral(" Nothing was started.");
const QString kNothingWritten = QStringLiteral(" No input file was written.");

}  // namespace

Outcome<legalparts::CellScan> legalParts(jet::Database& db, const QString& cellText) {
  Outcome<std::unique_ptr<jet::Cursor>> xref = cursorOn(db, schema::kMachineCellXref);
  if (!xref) return xref.failure();
  Outcome<std::unique_ptr<jet::Cursor>> steps = cursorOn(db, schema::kProcessPlanStep);
  if (!steps) return steps.failure();
  return legalparts::scanCell(**xref, **steps, cellText);
}

Outcome<int> createInputs(jet::Database& db, const std::vector<int16_t>& combination,
                          const QString& cellText) {
  Outcome<std::unique_ptr<jet::Cursor>> steps = cursorOn(db, schema::kProcessPlanStep);
  if (!steps) return runtable::notWritten(steps.message());
  return runtable::generate(**steps, db, combination, cellText);
}

Outcome<QStringList> createTextFiles(jet::Cursor& final) {
  const finaltable::Collection collection = finaltable::collectFrom(final);
  if (!collection) return fail(collection.message() + kNothingWritten);
  // Failures of writeAll() are returned without kNothingWritten, which is certain only before
  // writing begins.
  return inputfiles::writeAll(*collection);
}

Outcome<QStringList> createTextFiles(jet::Database& db) {
  Outcome<std::unique_ptr<jet::Cursor>> final = cursorOn(db, schema::kFinal);
  if (!final) return fail(final.message() + kNothingWritten);
  return createTextFiles(**final);
}

Outcome<simcommand::Command> simulatorCommand(
    jet::Cursor& final, const std::function<Outcome<jet::Cursor*>()>& machines,
    const QString& partsText) {
  const Outcome<std::vector<finaltable::Record>> records = finaltable::readAll(final);
  if (!records) return fail(records.message() + kNothingStarted);
  const Outcome<simcommand::RunValues> values = simcommand::runValues(partsText, *records);
  // Passed on unchanged: runValues() already ends its messages with the nothing-started sentence,
  // and adding it here would say it twice.
  if (!values) return values.failure();
  QStringList rates;
  if (values->machines > 0) {  // a run without machines reads no MACHINE record
    const Outcome<jet::Cursor*> machineCursor = machines();
    if (!machineCursor) return fail(machineCursor.message() + kNothingStarted);
    Outcome<QStringList> read = finaltable::readFailureRates(**machineCursor, values->machines);
    if (!read) return fail(read.message() + kNothingStarted);
    rates = std::move(read).value();
  }
  return simcommand::command(*values, rates);
}

Outcome<simcommand::Command> simulatorCommand(jet::Database& db, const QString& partsText) {
  Outcome<std::unique_ptr<jet::Cursor>> final = cursorOn(db, schema::kFinal);
  if (!final) return fail(final.message() + kNothingStarted);
  // Declared outside the lambda so that it owns the cursor until the inner call returns; the
  // lambda hands out only a raw pointer, which would dangle if the cursor were local to it.
  std::unique_ptr<jet::Cursor> machines;
  return simulatorCommand(
      **final,
      [&]() -> Outcome<jet::Cursor*> {
        Outcome<std::unique_ptr<jet::Cursor>> opened = cursorOn(db, schema::kMachine);
        if (!opened) return opened.failure();
        machines = std::move(opened).value();
        return machines.get();
      },
      partsText);
}

Outcome<std::vector<qint64>> startSimulator(const simcommand::Command& command) {
  return simlaunch::start(command);
}

}  // namespace plantrun
