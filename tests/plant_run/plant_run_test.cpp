// A whole run without windows, through the entry points a program without screens uses: the
// cell's legal parts, the run table, the input files and the simulator's command line, each on
// one handle of the plant database.
#include "plant_run/plant_run.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/plant_database.h"
#include "values/plant_database.h"

namespace {

using jet::Value;

// Shorthand for an integer field value.
Value I(int64_t v) { return Value::Int(v); }

// Cell 3 has machines 1 and 2. Part 4 runs on them; part 7 has a step on machine 5.
void fillPlant(PlantDatabase& db) {
  for (int machine : {1, 2})
    db.insert("MACHINE_CELL_XREF", {{"CELL_ID", I(3)}, {"MACHINE_ID", I(machine)}});
  // The rates are exact binary fractions, so they print as 0.25 and 0.5 without rounding digits.
  // Machine 5 has a rate although it is not in cell 3, to show that it stays out of the command
  // line.
  for (auto [id, rate] : {std::pair{1, 0.25}, {2, 0.5}, {5, 0.75}})
    db.insert("MACHINE", {{"MACHINE_ID", I(id)}, {"Failure_rate", Value::Double(rate)}});
  struct Step {
    int plan, op, machine, time, part;
  };
  // The hundreds of the plan id equal the part number: 401 is a plan of part 4, 701 of part 7.
  // Times differ from step to step, so each can be recognised in the files.
  for (const Step& s : {Step{401, 1, 1, 11, 4}, Step{401, 2, 2, 12, 4}, Step{701, 1, 5, 71, 7}}) {
    db.insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", I(s.plan)},
                                    {"OPERATION_NO", I(s.op)},
                                    {"MACHINE_ID", I(s.machine)},
                                    {"MACHINE_TIME", I(s.time)},
                                    {"PART_ID", I(s.part)}});
  }
}

// A file that cannot be opened gives a marker text, so a failed comparison tells a missing file
// from an empty one.
QByteArray read(const PlantDatabase& db, const char* name) {
  QFile file(db.driveRoot() + QStringLiteral("/files/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The order of the calls matters: createInputs fills the run table FINAL, and both createTextFiles
// and simulatorCommand work from what it left there.
TEST(PlantRun, TakesTheScreensStepsOnOneHandle) {
  PlantDatabase plant;
  // The plant is filled before the handle is opened.
  fillPlant(plant);
  ASSERT_TRUE(plant.ok()) << plant.error();
  Outcome<std::unique_ptr<jet::Database>> db = plantdb::open();
  ASSERT_TRUE(db) << db.message().toStdString();

  const Outcome<legalparts::CellScan> cell = plantrun::legalParts(**db, QStringLiteral("3"));
  ASSERT_TRUE(cell) << cell.message().toStdString();
  EXPECT_EQ(cell->machines, (std::vector<int16_t>{1, 2}));
  // Part 7 drops out because its only step is on machine 5, outside the cell.
  EXPECT_EQ(cell->parts, (std::vector<int16_t>{4}));

  const Outcome<int> records = plantrun::createInputs(**db, {4}, QStringLiteral("3"));
  ASSERT_TRUE(records) << records.message().toStdString();
  // One record for each step of part 4.
  EXPECT_EQ(*records, 2);

  const Outcome<QStringList> files = plantrun::createTextFiles(**db);
  ASSERT_TRUE(files) << files.message().toStdString();
  // One chosen part gives one part type and so two files. They are numbered 1, by its position in
  // the run and not by its part number 4.
  EXPECT_EQ(files->size(), 2);
  // Machines 1 and 2 have the masks 1 and 2, in the states 11 and 12.
  EXPECT_EQ(read(plant, "partplantstate1.txt"), QByteArray("10,0,11,1,12,2,99,0\r\n"));
  // The times happen to equal the state numbers, so 11,11,11 reads as state 11, time 11, state 11.
  EXPECT_EQ(read(plant, "partprocessplan1.txt"), QByteArray("10,11,11,11,12,12,12,99,10\r\n"));

  const Outcome<simcommand::Command> command =
      plantrun::simulatorCommand(**db, QStringLiteral("100"));
  ASSERT_TRUE(command) << command.message().toStdString();
  // The first argument is left out of the comparison. The "100" handed in is passed on as it is,
  // followed by the failure rates of machines 1 and 2.
  EXPECT_EQ(command->arguments.mid(1), (QStringList{"1", "2", "100", "0.25", "0.5"}));
}

// Each step fails with the message its screen shows, and leaves what it would leave.
TEST(PlantRun, RefusalsCarryTheScreensMessages) {
  // fillPlant is not called, so the run table has no records and the command must be refused.
  PlantDatabase plant;
  ASSERT_TRUE(plant.ok()) << plant.error();
  Outcome<std::unique_ptr<jet::Database>> db = plantdb::open();
  ASSERT_TRUE(db) << db.message().toStdString();

  const Outcome<simcommand::Command> command =
      plantrun::simulatorCommand(**db, QStringLiteral("100"));
  ASSERT_FALSE(command);
  EXPECT_TRUE(command.message().contains(QStringLiteral("FINAL is empty")))
      << command.message().toStdString();
  // The user must be told not only the reason but also that the simulator did not start.
  EXPECT_TRUE(command.message().endsWith(QStringLiteral("Nothing was started.")))
      << command.message().toStdString();

  QFile::remove(QString::fromStdString(plant.databasePath()));
  // With the database file removed, a new open has to fail and give the absence of the file as its
  // reason.
  const Outcome<std::unique_ptr<jet::Database>> missing = plantdb::open();
  ASSERT_FALSE(missing);
  EXPECT_TRUE(
      missing.message().endsWith(QStringLiteral("could not be opened: the file does not exist.")))
      << missing.message().toStdString();
}

}  // namespace
