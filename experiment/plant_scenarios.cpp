#include "experiment/plant_scenarios.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <set>

#include "data/schema_names.h"
#include "data/whole_number.h"
#include "jet/database.h"
#include "simulation/column_fit.h"
#include "simulation/final_table.h"
#include "simulation/final_table_source.h"
#include "simulation/input_files.h"
#include "simulation/legal_parts.h"
#include "simulation/part_type_selection.h"
#include "simulation/run_table_plan.h"
#include "simulation/simulator_command.h"
#include "simulator/run_arguments.h"

namespace experiment {

namespace {

using simulator::Failure;

std::string text(const QString& s) { return s.toStdString(); }

std::string bytes(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

// The tables an experiment reads, each with the fields it needs.
struct Tables {
  std::unique_ptr<jet::Cursor> cells, xref, steps, machines;
  jet::TableDef final;
};

simulator::Outcome<Tables> openTables(jet::Database& database, const std::string& path) {
  Tables tables;
  std::unique_ptr<jet::Cursor>* cursors[] = {&tables.cells, &tables.xref, &tables.steps, &tables.machines};
  const char* names[] = {schema::kCell, schema::kMachineCellXref, schema::kProcessPlanStep, schema::kMachine};
  for (int i = 0; i < 4; ++i) {
    auto cursor = database.OpenCursor(names[i]);
    if (!cursor.ok()) {
      if (cursor.status().code() == jet::ErrorCode::kNotFound) {
        return Failure{"--database " + path + ": not a plant database: it has no table " + names[i]};
      }
      return Failure{"--database " + path + ": " + cursor.status().message()};
    }
    *cursors[i] = std::move(cursor).value();
  }
  auto final = database.GetTable(schema::kFinal);
  if (!final.ok()) return Failure{"--database " + path + ": not a plant database: it has no table FINAL"};
  tables.final = std::move(final).value();
  return tables;
}

// Whether CELL holds a record whose CELL_ID reads as `cell`, compared as the screens compare an
// identifier with the text of a box.
simulator::Outcome<bool> cellExists(jet::Cursor& cells, const QString& cell) {
  const int column = cells.table().ColumnIndex(schema::kCellId);
  if (column < 0) return Failure{"the table CELL has no field CELL_ID"};
  for (jet::Status s = cells.MoveFirst();; s = cells.MoveNext()) {
    if (!s.ok()) return Failure{"CELL could not be read: " + s.message()};
    if (cells.at_end()) return false;
    auto id = cells.Get(column);
    if (!id.ok()) return Failure{"CELL could not be read: " + id.status().message()};
    if (!id->is_null() && valuetext::of(*id) == cell) return true;
  }
}

// The text forms of the failure rates of MACHINE's first `count` records, as the Run Simulation
// screen passes them on.
simulator::Outcome<QStringList> failureRates(jet::Cursor& machines, int count) {
  QStringList rates;
  const int column = machines.table().ColumnIndex(schema::kFailureRate);
  if (column < 0) return Failure{"the table MACHINE has no field Failure_rate"};
  const jet::ColumnType type = machines.table().columns[static_cast<std::size_t>(column)].type;
  for (jet::Status s = machines.MoveFirst(); rates.size() < count; s = machines.MoveNext()) {
    if (!s.ok()) return Failure{"MACHINE could not be read: " + s.message()};
    if (machines.at_end()) break;
    auto rate = machines.Get(column);
    if (!rate.ok()) return Failure{"MACHINE could not be read: " + rate.status().message()};
    rates << valuetext::of(*rate, type, true);
  }
  return rates;
}

// The FINAL records of a combination as the database would store them, then as the Run
// Simulation screen reads them back.
simulator::Outcome<std::vector<finaltable::Record>> runTableRecords(const std::vector<jet::NamedValues>& planned,
                                                                     const jet::TableDef& final) {
  std::vector<finaltable::Record> records;
  const int plan = final.ColumnIndex(schema::kProcessPlanId);
  const int machine = final.ColumnIndex(schema::kMachineId);
  const int time = final.ColumnIndex(schema::kMachineTime);
  if (plan < 0 || machine < 0 || time < 0) return Failure{"FINAL lacks one of PROCESS_PLAN_ID, MACHINE_ID, MACHINE_TIME"};
  for (const jet::NamedValues& values : planned) {
    finaltable::Record record{finaltable::WholeField::empty(), finaltable::WholeField::empty(),
                              finaltable::WholeField::empty()};
    for (const auto& [field, value] : values) {
      const int column = final.ColumnIndex(field);
      if (column < 0) return Failure{"FINAL has no field " + field};
      const columnfit::Fitted fitted = columnfit::fit(final.columns[static_cast<std::size_t>(column)], value);
      if (!fitted.failure.isEmpty()) return Failure{text(fitted.failure)};
      if (column == plan) record.processPlanId = finaltable::wholeField(fitted.value);
      if (column == machine) record.machineId = finaltable::wholeField(fitted.value);
      if (column == time) record.machineTime = finaltable::wholeField(fitted.value);
    }
    records.push_back(std::move(record));
  }
  return records;
}

// The scenario of one combination; a refusal of the screens' code is kept in it.
Scenario prepare(const std::vector<int16_t>& combination, const std::vector<runtable::Step>& steps,
                 const QString& cell, const QString& parts, const Tables& tables, const QStringList& rates) {
  Scenario scenario;
  for (int16_t p : combination) scenario.parts.push_back(p);
  scenario.name = scenarioName(scenario.parts);
  const runtable::Plan plan = runtable::planRunTable(steps, combination, cell);
  if (!plan.error.isEmpty()) {
    scenario.refusal = "The run table was not written: " + text(plan.error) + ".";
    return scenario;
  }
  auto records = runTableRecords(plan.records, tables.final);
  if (!records) {
    scenario.refusal = "The run table was not written: " + records.message() + ".";
    return scenario;
  }
  const finaltable::Collection collection = finaltable::collectPartTypes(records.value());
  if (!collection.ok()) {
    scenario.refusal = text(collection.refusal) + " No input file was written.";
    return scenario;
  }
  const simcommand::RunValues values = simcommand::runValues(parts, records.value());
  const simcommand::Command command = simcommand::command(values, rates);
  if (!command.ok()) {
    scenario.refusal = text(command.refusal);
    return scenario;
  }
  for (const finaltable::PartType& type : collection.partTypes) {
    scenario.plantStateFiles.push_back(bytes(inputfiles::plantStateLine(type.steps)));
    scenario.processPlanFiles.push_back(bytes(inputfiles::processPlanLine(type.steps)));
  }
  // The first argument is the simulator's folder, which is the experiment's to choose.
  for (qsizetype i = 1; i < command.arguments.size(); ++i) scenario.arguments.push_back(text(command.arguments[i]));
  return scenario;
}

// The number of parts, refused by the Run Simulation screen's rule or by the simulator.
simulator::Outcome<QString> partsText(const std::string& given) {
  const QString parts = QString::fromStdString(given);
  // A one-step run table, so that the only thing the command line can refuse is the number.
  const std::vector<finaltable::Record> oneStep = {
      {finaltable::WholeField::of(101), finaltable::WholeField::of(1), finaltable::WholeField::of(1)}};
  const simcommand::RunValues values = simcommand::runValues(parts, oneStep);
  if (!values.ok()) return Failure{"--parts " + given + ": " + text(values.refusal)};
  auto checked = simulator::parseRunArguments({".", "1", "1", text(whole::toText(values.parts)), "0"});
  if (!checked) return Failure{"--parts " + given + ": the simulator refuses it: " + checked.message()};
  return parts;
}

}  // namespace

std::vector<std::vector<std::size_t>> positionCombinations(std::size_t items, std::size_t count) {
  std::vector<std::vector<std::size_t>> all;
  if (count == 0 || count > items) return all;
  std::vector<std::size_t> chosen(count);
  for (std::size_t i = 0; i < count; ++i) chosen[i] = i;
  for (;;) {
    all.push_back(chosen);
    std::size_t i = count;
    while (i > 0 && chosen[i - 1] == items - count + (i - 1)) --i;
    if (i == 0) return all;
    ++chosen[i - 1];
    for (std::size_t j = i; j < count; ++j) chosen[j] = chosen[j - 1] + 1;
  }
}

simulator::Outcome<PlantScenarios> preparePlantScenarios(const std::string& databasePath,
                                                         const ExperimentArguments& arguments) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(databasePath, error)) {
    return Failure{"--database " + databasePath + ": " +
                   (std::filesystem::exists(databasePath, error) ? "not a file" : "the file does not exist")};
  }
  auto parts = partsText(arguments.parts);
  if (!parts) return Failure{parts.message()};

  auto opened = jet::Database::Open(databasePath, jet::OpenMode::kReadOnly);
  if (!opened.ok()) return Failure{"--database " + databasePath + ": " + opened.status().message()};
  std::unique_ptr<jet::Database> database = std::move(opened).value();
  auto tables = openTables(*database, databasePath);
  if (!tables) return Failure{tables.message()};
  Tables& t = tables.value();

  const QString cell = QString::fromStdString(arguments.cell);
  auto exists = cellExists(*t.cells, cell);
  if (!exists) return Failure{"--database " + databasePath + ": " + exists.message()};
  if (!exists.value()) return Failure{"--cell " + arguments.cell + ": the database has no cell " + arguments.cell};

  // "SELECT  CELL", then "Submit" with the largest count asked for.
  const legalparts::CellScan scan = legalparts::scanCell(*t.xref, *t.steps, cell);
  selection::PartTypeSelection selection;
  const selection::Outcome selected = selection.selectCell(scan, cell);
  if (!selected.accepted) return Failure{"--cell " + arguments.cell + ": " + text(selected.message)};
  PlantScenarios prepared;
  for (int16_t part : scan.parts) prepared.legalParts.push_back(part);
  const selection::Outcome submitted =
      selection.submit(QString::number(arguments.mostTypes), static_cast<int>(scan.parts.size()));
  if (!submitted.accepted) {
    std::string legal;
    for (int p : prepared.legalParts) legal += (legal.empty() ? "" : ", ") + std::to_string(p);
    return Failure{"--types: " + text(submitted.message) + ": cell " + arguments.cell + " has " +
                   std::to_string(scan.parts.size()) + " legal part type" + (scan.parts.size() == 1 ? "" : "s") +
                   (legal.empty() ? "" : " (" + legal + ")") + ", fewer than " + std::to_string(arguments.mostTypes)};
  }

  const runtable::StepsRead steps = runtable::readSteps(*t.steps, scan.parts);
  if (!steps.error.isEmpty()) return Failure{"--database " + databasePath + ": " + text(steps.error)};
  auto rates = failureRates(*t.machines, simcommand::kMaxMachines);
  if (!rates) return Failure{"--database " + databasePath + ": " + rates.message()};

  std::set<std::vector<int>> seen;  // a part listed twice would give some combinations twice
  for (int count = arguments.fewestTypes; count <= arguments.mostTypes; ++count) {
    for (const std::vector<std::size_t>& positions :
         positionCombinations(scan.parts.size(), static_cast<std::size_t>(count))) {
      std::vector<int16_t> combination;
      for (std::size_t p : positions) combination.push_back(scan.parts[p]);
      Scenario scenario = prepare(combination, steps.steps, cell, parts.value(), t, rates.value());
      if (seen.insert(scenario.parts).second) prepared.scenarios.push_back(std::move(scenario));
    }
  }
  return prepared;
}

}  // namespace experiment
