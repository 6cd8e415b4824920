// An experiment on a database whose PART, MACHINE and CELL have no keys, as files made before
// MACHINE had its key may be: repeated numbers are warned of, naming them, and the runs go on
// as the screens would run them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "experiment_plant.h"
#include "jet/database.h"
#include "schema/ostrevan_schema.h"

namespace experimenttest {
namespace {

using jet::Value;

// Builds a small plant with repeated records and expects the experiment to finish with exit code
// 0, its warnings on the error stream and its ranking on the normal output.
TEST(ExperimentRepeatedKeys, RepeatedNumbersAreWarnedOfAndTheRunsGoOn) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/old.mdb";
  std::vector<jet::TableSpec> tables = schema::PlantTables();
  // Clearing the indexes takes the keys off these three tables, so that the repeated rows below
  // can be inserted. The other tables keep theirs.
  for (jet::TableSpec& table : tables)
    if (table.name == "PART" || table.name == "MACHINE" || table.name == "CELL")
      table.indexes.clear();
  auto db = jet::Database::Create(path, tables);
  ASSERT_TRUE(db.ok()) << db.status().message();
  // MACHINE 1, CELL 3 and PART 9 each stand twice, and the two records of machine 1 even disagree
  // on the failure rate, 0 against 0.5. Machine 2 stands once. Part 9 has a single step, on
  // machine 1, the cell's only machine.
  const std::vector<std::pair<std::string, jet::NamedValues>> rows = {
      {"MACHINE", {{"MACHINE_ID", Value::Int(1)}, {"Failure_rate", Value::Double(0)}}},
      {"MACHINE", {{"MACHINE_ID", Value::Int(2)}, {"Failure_rate", Value::Double(0)}}},
      {"MACHINE", {{"MACHINE_ID", Value::Int(1)}, {"Failure_rate", Value::Double(0.5)}}},
      {"CELL", {{"CELL_ID", Value::Int(3)}}},
      {"CELL", {{"CELL_ID", Value::Int(3)}}},
      {"MACHINE_CELL_XREF", {{"CELL_ID", Value::Int(3)}, {"MACHINE_ID", Value::Int(1)}}},
      {"PART", {{"PART_ID", Value::Int(9)}}},
      {"PART", {{"PART_ID", Value::Int(9)}}},
      {"PROCESS_PLAN_STEP",
       {{"PROCESS_PLAN_ID", Value::Int(901)}, {"OPERATION_NO", Value::Int(1)},
        {"MACHINE_ID", Value::Int(1)}, {"MACHINE_TIME", Value::Int(2)},
        {"PART_ID", Value::Int(9)}}},
  };
  for (const auto& [table, values] : rows) ASSERT_TRUE((*db)->Insert(table, values).ok()) << table;
  // Gives up this handle before the experiment is pointed at the same file.
  db.value().reset();

  const Ran ran = runExperiment({"--database", path, "--cell", "3", "--types", "1",
                                 "--replications", "2", "--parts", "20", "--out",
                                 dir.path().toStdString() + "/out"});
  ASSERT_EQ(ran.code, 0) << ran.errors;
  // The pieces are looked for separately, so the wording between them may change without failing
  // the test.
  for (const char* warning :
       {"ostrevan-experiment: warning: --database ", "PART_ID 9 stands in 2 records of PART",
        "MACHINE_ID 1 stands in 2 records of MACHINE", "CELL_ID 3 stands in 2 records of CELL"}) {
    EXPECT_NE(ran.errors.find(warning), std::string::npos) << warning << " in:\n" << ran.errors;
  }
  // Part 9 is the only part in the plant, so the only combination is also the best.
  EXPECT_NE(ran.out.find("best: 9"), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace experimenttest
