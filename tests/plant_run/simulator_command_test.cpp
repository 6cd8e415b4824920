// The simulator's command line gathered from the number of parts, the run table and the
// failure rates, and the refusals that start nothing.
#include "plant_run/simulator_command.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/paths.h"

namespace {

using finaltable::Record;
using finaltable::WholeField;

struct Row {
  int16_t processPlanId, machine;
};

// Keeps the order of the rows, which matters because the last record decides the number of part
// types. The third field is 1 throughout, as these tests do not vary it.
std::vector<Record> finalOf(const std::vector<Row>& rows) {
  std::vector<Record> records;
  for (const Row& r : rows)
    records.push_back(
        {WholeField::of(r.processPlanId), WholeField::of(r.machine), WholeField::of(1)});
  return records;
}

// The drive root is set outside the fixture object, so TearDown resets it before drive_ removes
// its folder; otherwise a later test could work with a path that is gone.
class SimulatorCommand : public ::testing::Test {
 protected:
  void SetUp() override { paths::setDriveRoot(drive_.path()); }
  void TearDown() override { paths::setDriveRoot(QString()); }

  // Works in two stages: runValues sees the number of parts and the run table, then command adds
  // the failure rates, so a shortage of rates can first be noticed in the second stage.
  Outcome<simcommand::Command> gather(const QString& parts, const std::vector<Record>& final,
                                      const QStringList& rates) {
    const Outcome<simcommand::RunValues> values = simcommand::runValues(parts, final);
    if (!values) return values.failure();
    return simcommand::command(*values, rates);
  }

  QTemporaryDir drive_;
};

TEST_F(SimulatorCommand, MapsTheFixedProgramAndFolder) {
  // The last record, 201, gives 2 part types. The machine count is the highest MACHINE_ID, 3,
  // although the last record says 2. Three machines take three rates, so the fourth, 9, is
  // dropped.
  const auto command = gather(QStringLiteral("100"), finalOf({{101, 1}, {201, 3}, {201, 2}}),
                              {QStringLiteral("0.01"), QStringLiteral("0.02"),
                               QStringLiteral("0.05"), QStringLiteral("9")});
  ASSERT_TRUE(command.ok()) << command.message().toStdString();
  EXPECT_EQ(command->program, drive_.path() + QStringLiteral("/files/plant"));
  const QString folder = drive_.path() + QStringLiteral("/files/");
  // The folder keeps its trailing slash; after it come part types, machines, parts and one rate
  // per machine.
  EXPECT_EQ(command->arguments, (QStringList{folder, "2", "3", "100", "0.01", "0.02", "0.05"}));
  EXPECT_EQ(command->text(), command->program + QLatin1Char(' ') + folder +
                                 QStringLiteral(" 2 3 100 0.01 0.02 0.05"));
}

TEST_F(SimulatorCommand, GathersTheNumbers) {
  // There are more rates here than machines in the cases that use them, so the surplus has to be
  // cut.
  const QStringList rates{"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"};
  // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14, while 0.4 gives 0. Part
  // types come from the last record, so 101, 301, 201 gives 2 and not 3. Machines 0 and -3 leave
  // the machine count at 0, and no rate is added.
  const struct {
    const char* name;
    const char* parts;
    std::vector<Row> final;
    QStringList rates;
    const char* tail;  // the command line after the input folder
  } cases[] = {
      {"leading zero", "0100", {{101, 1}}, rates, " 1 1 100 0.1"},
      {"a half rounds down to even", "12.5", {{101, 1}}, rates, " 1 1 12 0.1"},
      {"a half rounds up to even", "13.5", {{101, 1}}, rates, " 1 1 14 0.1"},
      {"blanks around the number", " 7 ", {{101, 1}}, rates, " 1 1 7 0.1"},
      {"machines 2 and 5 give five machines",
       "10",
       {{101, 2}, {101, 5}, {201, 2}},
       rates,
       " 2 5 10 0.1 0.2 0.3 0.4 0.5"},
      {"no machine above 0", "10", {{101, 0}, {201, -3}}, {}, " 2 0 10"},
      {"an empty rate leaves two blanks",
       "10",
       {{101, 3}},
       {"0.01", "", "0.05"},
       " 1 3 10 0.01  0.05"},
      {"a rate as text passes unchanged", "10", {{101, 1}}, {"1,5 e"}, " 1 1 10 1,5 e"},
      {"the last record's lower index is the number of part types",
       "10",
       {{101, 1}, {301, 1}, {201, 1}},
       rates,
       " 2 1 10 0.1"},
      {"no parts are passed on", "0.4", {{101, 1}}, rates, " 1 1 0 0.1"},
      {"negative numbers are passed on", "-32768", {{101, 1}}, rates, " 1 1 -32768 0.1"},
      {"ten machines",
       "32767",
       {{101, 10}},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       " 1 10 32767 1 2 3 4 5 6 7 8 9 10"},
  };
  // Single blanks join the arguments, so an empty rate keeps its place and shows up as two blanks
  // in a row.
  const QString head =
      drive_.path() + QStringLiteral("/files/plant ") + drive_.path() + QStringLiteral("/files/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto command = gather(QString::fromLatin1(c.parts), finalOf(c.final), c.rates);
    // Ends the whole test at the first refused case, because the next line needs a command to
    // read.
    ASSERT_TRUE(command.ok()) << command.message().toStdString();
    EXPECT_EQ(command->text().toStdString(), (head + QString::fromLatin1(c.tail)).toStdString());
  }
}

TEST_F(SimulatorCommand, RefusesWhatCannotBeRun) {
  const QStringList rates{"0.1", "0.2", "0.3"};
  // A Row holds plain numbers and cannot express an empty field, so such records are added by
  // hand.
  std::vector<Record> emptyLastId = finalOf({{101, 1}});
  emptyLastId.push_back({WholeField::empty(), WholeField::of(1), WholeField::of(1)});
  std::vector<Record> emptyMachine = finalOf({{101, 1}});
  // PROCESS_PLAN_ID is filled here, so the check of the last record passes and the missing machine
  // is what gets refused.
  emptyMachine.push_back({WholeField::of(101), WholeField::empty(), WholeField::of(1)});

  // Record numbers in the refusals count from 1. 42 is refused because 42 / 100 is 0, and -32769
  // is one below the lowest number accepted. With five machines and three rates, machine 4 is the
  // first without a rate.
  const struct {
    const char* name;
    const char* parts;
    std::vector<Record> final;
    QStringList rates;
    const char* refusal;
  } cases[] = {
      {"no number of parts", "", finalOf({{101, 1}}), rates,
       "The number of parts is empty. Please enter a whole number of parts, at most 32767. Nothing "
       "was started."},
      {"parts not a number", "ten", finalOf({{101, 1}}), rates,
       "The number of parts \"ten\" is not a number. Please enter a whole number of parts, at most "
       "32767. "
       "Nothing was started."},
      {"parts above the range", "40000", finalOf({{101, 1}}), rates,
       "The number of parts \"40000\" is out of range. Please enter a whole number of parts, at "
       "most 32767. "
       "Nothing was started."},
      {"parts below the range", "-32769", finalOf({{101, 1}}), rates,
       "The number of parts \"-32769\" is out of range. Please enter a whole number of parts, at "
       "most 32767. "
       "Nothing was started."},
      {"an empty run table",
       "10",
       {},
       rates,
       "The run table FINAL is empty, so there are no part types to simulate. Create the inputs "
       "for a "
       "combination of part types first. Nothing was started."},
      {"the last record has no id", "10", emptyLastId, rates,
       "Record 2 of the run table FINAL, the last, has no PROCESS_PLAN_ID. Nothing was started."},
      {"the last record's hundreds are 0", "10", finalOf({{101, 1}, {42, 1}}), rates,
       "Record 2 of the run table FINAL, the last, has PROCESS_PLAN_ID 42, whose hundreds (0) are "
       "not a number "
       "of part types from 1 to 10. Nothing was started."},
      {"a record without a machine", "10", emptyMachine, rates,
       "Record 2 of the run table FINAL has no MACHINE_ID. Nothing was started."},
      {"more than ten machines", "10", finalOf({{101, 1}, {101, 11}}), rates,
       "Record 2 of the run table FINAL has MACHINE_ID 11; the simulator takes at most 10 "
       "machines. Nothing was "
       "started."},
      {"fewer MACHINE records than machines", "10", finalOf({{101, 5}}), rates,
       "The run uses machines 1 to 5, but the table MACHINE has only 3 record(s), so machine 4 has "
       "no failure "
       "rate. Nothing was started."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto command = gather(QString::fromLatin1(c.parts), c.final, c.rates);
    EXPECT_FALSE(command.ok());
    // The whole text is compared, so a new wording of a refusal has to be entered here too.
    EXPECT_EQ(command.message().toStdString(), c.refusal);
  }
}

}  // namespace
