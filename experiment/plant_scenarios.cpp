/*
 * Turns a plant database, a cell and a range of part type counts into scenarios ready to simulate.
 * preparePlantScenarios checks the arguments, opens the tables into a Plant, scans the cell's
 * legal parts, and then calls prepare for each combination that positionCombinations yields. All
 * these calls share the Plant's two cursors and FINAL's definition. A problem with the arguments
 * or the database ends the whole preparation, while a problem with a single combination is stored
 * in its scenario and the loop goes on.
 */
#include "experiment/plant_scenarios.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <set>

#include "experiment/run_table_cursor.h"
#include "jet/database.h"
#include "plant_run/final_table.h"
#include "plant_run/final_table_source.h"
#include "plant_run/input_files.h"
#include "plant_run/part_type_selection.h"
#include "plant_run/plant_run.h"
#include "plant_run/run_table_generation.h"
#include "plant_run/simulator_command.h"
#include "schema/plant_keys.h"
#include "schema/schema_names.h"
#include "simulator/run_arguments.h"
#include "simulator/run_preparation.h"
#include "values/id_text_match.h"
#include "values/whole_number.h"

namespace experiment {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

// The size is passed explicitly, so the copy does not stop at a zero byte.
std::string bytes(const QByteArray& b) {
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// What every combination is prepared from: the open database and the tables it reads.
struct Plant {
  // Declared before the cursors because members are destroyed in reverse order: the cursors opened
  // on the database go first, the database last.
  std::unique_ptr<jet::Database> database;
  std::unique_ptr<jet::Cursor> steps;     // PROCESS_PLAN_STEP
  std::unique_ptr<jet::Cursor> machines;  // MACHINE
  jet::TableDef final;                    // FINAL's definition: how the run table would be stored
};

// A missing table is told apart from other errors, since it means that the file is a database of
// some other kind; the other errors keep the library's own message.
Outcome<std::unique_ptr<jet::Cursor>> cursorOn(jet::Database& database, const char* table,
                                               const std::string& path) {
  auto cursor = database.OpenCursor(table);
  if (cursor.ok()) return std::move(cursor).value();
  if (cursor.status().code() == jet::ErrorCode::kNotFound) {
    return failure("--database " + path + ": not a plant database: it has no table " + table);
  }
  return failure("--database " + path + ": " + cursor.status().message());
}

// Whether CELL holds a record whose CELL_ID reads as `cell`, compared as the screens compare an
// identifier with the text of a box.
Outcome<bool> cellExists(jet::Cursor& cells, const QString& cell) {
  const int column = cells.table().ColumnIndex(schema::kCellId);
  if (column < 0) return failure("the table CELL has no field CELL_ID");
  const IdTextMatch match(cell);
  for (jet::Status s = cells.MoveFirst();; s = cells.MoveNext()) {
    if (!s.ok()) return failure("CELL could not be read: " + s.message());
    if (cells.at_end()) return false;
    auto id = cells.Get(column);
    // An unreadable id ends the search with a failure instead of being skipped: it might have been
    // the cell looked for, and "no such cell" would then be a false answer.
    if (!id.ok()) return failure("CELL could not be read: " + id.status().message());
    if (match.matches(*id)) return true;
  }
}

// The scenario of one combination: "CREATE INPUTS FOR THIS COMBINATION" worked out without
// writing, then "CREATE TEXT FILES" and "RUN SIMULATION" reading the run table it would store.
// A refusal of any of them is kept in the scenario, in their words.
Scenario prepare(const std::vector<int16_t>& combination, const QString& cell, const QString& parts,
                 const PlantNames& names, Plant& plant) {
  Scenario scenario;
  for (int16_t p : combination) {
    // The parts, the part type file and the name are filled in before any step that can refuse. A
    // refused scenario can therefore still be named in the reports and compared with the others by
    // its parts.
    scenario.parts.push_back(p);
    scenario.partTypeFile += partLabel(names.partDescriptions, p) + "\r\n";
  }
  scenario.name = scenarioName(scenario.parts);
  const Outcome<std::vector<jet::NamedValues>> planned =
      runtable::plannedRecords(*plant.steps, combination, cell);
  if (!planned) {
    scenario.refusal = text(planned.message());
    return scenario;
  }
  // The later steps read the records as fitted to FINAL, not as planned, so they see what the
  // stored table would have given them.
  const Outcome<std::vector<jet::NamedValues>> stored = runtable::fitToFinal(plant.final, *planned);
  if (!stored) {
    scenario.refusal = text(stored.message());
    return scenario;
  }
  RunTableCursor final(plant.final, *stored);
  const finaltable::Collection collection = finaltable::collectFrom(final);
  if (!collection.ok()) {
    scenario.refusal = text(collection.message()) + " No input file was written.";
    return scenario;
  }
  // The same in-memory run table that was just collected is read again here. The machine cursor is
  // only lent, as a raw pointer: the Plant goes on owning it for the combinations that follow.
  const Outcome<simcommand::Command> command = plantrun::simulatorCommand(
      final, [&]() -> Outcome<jet::Cursor*> { return plant.machines.get(); }, parts);
  if (!command) {
    scenario.refusal = text(command.message());
    return scenario;
  }
  // Gathers the machines of all steps of all part types. The set drops repeats and leaves the
  // numbers in ascending order.
  std::set<int> used;
  for (const finaltable::PartType& type : *collection) {
    for (const finaltable::Step& step : type.steps) {
      for (int m = 1; m <= 16; ++m) {
        // Bit m - 1 of the mask stands for machine m: a mask of 5, binary 101, adds machines 1 and
        // 3. The loop covers 16 bits, so 16 is the highest machine number it can find.
        if (step.mask & (1 << (m - 1))) used.insert(m);
      }
    }
    // Both lists get one line per part type in the order of the collection, so entry k of each
    // belongs to the same part type.
    scenario.plantStateFiles.push_back(bytes(inputfiles::plantStateLine(type.steps)));
    scenario.processPlanFiles.push_back(bytes(inputfiles::processPlanLine(type.steps)));
  }
  // The first argument is the simulator's folder, which is the experiment's to choose.
  for (qsizetype i = 1; i < command->arguments.size(); ++i)
    scenario.arguments.push_back(text(command->arguments[i]));
  // Reached only when nothing refused, so an empty list in a refused scenario does not mean that
  // its machines are idle.
  scenario.machinesUsed.assign(used.begin(), used.end());
  return scenario;
}

// The number of parts: converted by the Run Simulation screen's rule, then judged by the
// simulator, which refuses what it cannot read and has nothing to simulate for fewer than 1.
Outcome<int> partsCount(const std::string& given) {
  const QString parts = QString::fromStdString(given);
  // A one-step run table, so that the only thing the command line can refuse is the number.
  const std::vector<finaltable::Record> oneStep = {{finaltable::WholeField::of(101),
                                                    finaltable::WholeField::of(1),
                                                    finaltable::WholeField::of(1)}};
  const Outcome<simcommand::RunValues> values = simcommand::runValues(parts, oneStep);
  if (!values) return failure("--parts " + given + ": " + text(values.message()));
  // The number goes to the simulator's own parser in the converted form, the same text a real
  // command line would carry, and not as the user typed it.
  auto arguments =
      simulator::parseRunArguments({"./", "1", "1", text(whole::toText(values->parts)), "0"});
  if (!arguments) return failure("--parts " + given + ": " + arguments.message());
  // Stands in for reading files from disk: a path containing "state" gets a one-step plant state
  // line, any other path a one-step process plan line. The number of parts can then be judged
  // before any input file exists.
  const auto oneStepFiles = [](const std::string& path) -> simulator::ValueOrFailure<std::string> {
    return std::string(path.find("state") != std::string::npos ? "10,0,11,1,99,0\r\n"
                                                               : "10,11,1,11,99,10\r\n");
  };
  auto prepared = simulator::prepareRun(arguments.value(), "./", 0, oneStepFiles);
  if (prepared && !prepared.value().simulates()) {
    return failure("--parts " + given +
                   ": nothing to simulate: " + prepared.value().nothingToSimulate);
  }
  return static_cast<int>(values->parts);
}

}  // namespace

// For 4 items and a count of 2 the result is 01, 02, 03, 12, 13, 23. The list holds every
// combination at once, so it grows quickly with the number of items.
std::vector<std::vector<std::size_t>> positionCombinations(std::size_t items, std::size_t count) {
  std::vector<std::vector<std::size_t>> all;
  // Also protects the subtraction items - count below, which is unsigned and would wrap around if
  // count were larger.
  if (count == 0 || count > items) return all;
  std::vector<std::size_t> chosen(count);
  for (std::size_t i = 0; i < count; ++i) chosen[i] = i;
  for (;;) {
    all.push_back(chosen);
    // Looks from the right for a position that can still move up. Position i - 1 is exhausted at
    // items - count + (i - 1); for 4 items and a count of 2 the limits are 2 and 3.
    std::size_t i = count;
    while (i > 0 && chosen[i - 1] == items - count + (i - 1)) --i;
    // Every position is at its limit, as in 23 of the example, so this was the last combination.
    if (i == 0) return all;
    ++chosen[i - 1];
    // The positions to the right restart as low as ascending order allows. From 03 the last is
    // exhausted, the first goes up to 1, and the last becomes 2, which gives 12.
    for (std::size_t j = i; j < count; ++j) chosen[j] = chosen[j - 1] + 1;
  }
}

Outcome<PlantScenarios> preparePlantScenarios(const std::string& databasePath,
                                              const ExperimentArguments& arguments) {
  std::error_code error;
  // The overload with an error code reports a bad path as false instead of throwing, so it ends in
  // the refusal below.
  if (!std::filesystem::is_regular_file(databasePath, error)) {
    return failure(
        "--database " + databasePath + ": " +
        (std::filesystem::exists(databasePath, error) ? "not a file" : "the file does not exist"));
  }
  // Needs nothing from the database, so a bad number is refused before the file is opened.
  auto parts = partsCount(arguments.parts);
  if (!parts) return parts.failure();
  const QString partsText = QString::fromStdString(arguments.parts);

  Plant plant;
  auto opened = jet::Database::Open(databasePath, jet::OpenMode::kReadOnly);
  if (!opened.ok()) return failure("--database " + databasePath + ": " + opened.status().message());
  plant.database = std::move(opened).value();
  auto cells = cursorOn(*plant.database, schema::kCell, databasePath);
  if (!cells) return cells.failure();
  // Opening all the tables here turns a missing one into one clear refusal before any combination
  // is prepared. The cursor on MACHINE_CELL_XREF is not kept; it only shows that the table is
  // there.
  for (const char* table :
       {schema::kMachineCellXref, schema::kProcessPlanStep, schema::kMachine, schema::kFinal}) {
    auto cursor = cursorOn(*plant.database, table, databasePath);
    if (!cursor) return cursor.failure();
    if (std::string(table) == schema::kProcessPlanStep) plant.steps = std::move(cursor).value();
    if (std::string(table) == schema::kMachine) plant.machines = std::move(cursor).value();
    // Only the definition is kept, as a value of its own, so it outlives the cursor that this pass
    // of the loop destroys.
    if (std::string(table) == schema::kFinal) plant.final = cursor.value()->table();
  }

  const QString cell = QString::fromStdString(arguments.cell);
  auto exists = cellExists(*cells.value(), cell);
  if (!exists) return failure("--database " + databasePath + ": " + messageOf(exists));
  if (!exists.value()) {
    return failure("--cell " + arguments.cell + ": the database has no cell " + arguments.cell);
  }

  // "SELECT  CELL", then "Submit" with the largest count asked for.
  const Outcome<legalparts::CellScan> scan = plantrun::legalParts(*plant.database, cell);
  if (!scan) return failure("--cell " + arguments.cell + ": " + text(scan.message()));
  selection::PartTypeSelection selection;
  const Outcome<> selected = selection.selectCell(scan, cell);
  if (!selected) return failure("--cell " + arguments.cell + ": " + text(selected.message()));
  PlantScenarios prepared;
  prepared.parts = *parts;
  for (int16_t part : scan->parts) prepared.legalParts.push_back(part);
  for (int16_t machine : scan->machines) {
    // The scan may name a machine more than once; the first mention keeps its place, so 3, 5, 3
    // becomes 3, 5. A set would lose that order.
    if (std::find(prepared.cellMachines.begin(), prepared.cellMachines.end(), machine) ==
        prepared.cellMachines.end())
      prepared.cellMachines.push_back(machine);
  }
  auto names = readPlantNames(*plant.database, arguments.cell);
  if (!names) return failure("--database " + databasePath + ": " + messageOf(names));
  prepared.names = std::move(names).value();
  // Only the largest count is submitted, since a cell with enough legal parts for it has enough
  // for the smaller counts too.
  const Outcome<> submitted =
      selection.submit(QString::number(arguments.mostTypes), static_cast<int>(scan->parts.size()));
  if (!submitted) {
    std::string legal;
    for (int p : prepared.legalParts) legal += (legal.empty() ? "" : ", ") + std::to_string(p);
    return failure("--types: " + text(submitted.message()) + ": cell " + arguments.cell + " has " +
                   std::to_string(scan->parts.size()) + " legal part type" +
                   (scan->parts.size() == 1 ? "" : "s") +
                   (legal.empty() ? "" : " (" + legal + ")") + ", fewer than " +
                   std::to_string(arguments.mostTypes));
  }

  std::set<std::vector<int>> seen;  // a part listed twice would give some combinations twice
  for (int count = arguments.fewestTypes; count <= arguments.mostTypes; ++count) {
    for (const std::vector<std::size_t>& positions :
         positionCombinations(scan->parts.size(), static_cast<std::size_t>(count))) {
      std::vector<int16_t> combination;
      for (std::size_t p : positions) combination.push_back(scan->parts[p]);
      Scenario scenario = prepare(combination, cell, partsText, prepared.names, plant);
      // Combinations are told apart by part numbers, not positions. With legal parts 2, 5, 5 and a
      // count of 2 the positions give {2, 5}, {2, 5} and {5, 5}, and the second is dropped. The
      // insert must come before the move, which empties the scenario it reads.
      if (seen.insert(scenario.parts).second) prepared.scenarios.push_back(std::move(scenario));
    }
  }
  // Repeated keys only add warnings, but a failure to look for them refuses the experiment.
  auto repeated = schema::RepeatedKeys(*plant.database);
  if (!repeated.ok())
    return failure("--database " + databasePath + ": " + repeated.status().message());
  for (const schema::RepeatedKey& key : *repeated)
    prepared.warnings.push_back("--database " + databasePath + ": " + schema::Describe(key));
  return prepared;
}

}  // namespace experiment
