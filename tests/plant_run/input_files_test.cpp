// The input files written from the run table of a real database file: byte for byte, for the
// worked examples and the edge cases, with the files found in "c:\files" before and after.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <string>

#include "plant_run/final_table_source.h"
#include "plant_run/input_files.h"
#include "record_source/record_source.h"
#include "support/plant_database.h"

namespace {

// The three fields of a FINAL record that the cases vary; load gives the other columns fixed
// values.
struct Row {
  int16_t processPlanId, machine, time;
};
using Files = std::map<std::string, std::string>;  // file name in c:\files -> whole content

// A test puts old files in place, loads FINAL, presses, and compares the folder with what present
// returns. The database and the folder belong to the same PlantDatabase, so replacing it with
// fresh discards both the records and the files.
class InputFiles : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }

  // A new, empty plant database on a new drive C.
  void fresh() {
    // The old database is destroyed first. With the assignment alone, the new one would be
    // constructed while the old one still existed.
    db_.reset();
    db_ = std::make_unique<PlantDatabase>();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(db_->ok()) << db_->error();
  }

  // The place under the test's own drive root that stands for c:\files.
  QString folder() const { return db_->driveRoot() + QStringLiteral("/files"); }

  // The folder is created even when no files are given, so a test of a missing folder must not
  // call this.
  void put(const Files& files) {
    QDir().mkpath(folder());
    for (const auto& [name, content] : files) {
      QFile file(folder() + QLatin1Char('/') + QString::fromStdString(name));
      // Opened without the Text flag, so line ends reach the disk exactly as given on each
      // platform.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(content.data(), static_cast<qint64>(content.size()));
    }
  }

  Files present() const {
    Files files;
    // QDir::Files leaves out subfolders, so a folder that bears the name of an input file does not
    // appear in the result. A missing folder gives an empty map.
    for (const QString& name : QDir(folder()).entryList(QDir::Files)) {
      QFile file(folder() + QLatin1Char('/') + name);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      // Read without line-end translation, so "\r\n" in the expected text is really compared as
      // two bytes.
      files[name.toStdString()] = file.readAll().toStdString();
    }
    return files;
  }

  // Rows go in by vector order, which matters because part types and plans are formed from
  // neighbouring records. Rows are added to what the table already holds, so a second call extends
  // the run.
  void load(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      db_->insert("FINAL", {{"PROCESS_PLAN_ID", jet::Value::Int(r.processPlanId)},
                            {"OPERATION_NO", jet::Value::Int(1)},
                            {"MACHINE_ID", jet::Value::Int(r.machine)},
                            {"MACHINE_TIME", jet::Value::Int(r.time)},
                            {"CELL_ID", jet::Value::Int(1)},
                            {"PART_ID", jet::Value::Int(4)}});
    }
    // Checked once after the loop, for the inserts as a whole.
    ASSERT_TRUE(db_->ok()) << db_->error();
  }

  // What one press of "CREATE TEXT FILES" does with the run table in the database.
  Outcome<QStringList> press() {
    // Each press opens the table anew and reads it from the database, so pressing twice takes in
    // the same records twice.
    RecordSource final(QStringLiteral("FINAL"));
    // EXPECT is used here because ASSERT needs a function that returns void.
    EXPECT_TRUE(final.open()) << final.errorText().toStdString();
    const finaltable::Collection collection = finaltable::collectFrom(*final.cursor());
    EXPECT_TRUE(collection.ok()) << collection.message().toStdString();
    // A refused collection must not be dereferenced. The EXPECT above has already failed the test
    // then, and the empty list only lets the function return.
    return inputfiles::writeAll(collection.ok() ? *collection
                                                : std::vector<finaltable::PartType>{});
  }

  Outcome<QStringList> press(const std::vector<Row>& rows) {
    load(rows);
    return press();
  }

  std::unique_ptr<PlantDatabase> db_;
};

// One plan of ten steps, with each time ten times its machine number, so a time in the expected
// text shows which step it came from: 30 belongs to machine 3.
std::vector<Row> tenSteps() {
  std::vector<Row> rows;
  for (int i = 1; i <= 10; ++i)
    rows.push_back({101, static_cast<int16_t>(i), static_cast<int16_t>(i * 10)});
  return rows;
}

// The plant-state line pairs each state with a machine mask: 10,0 first, then 11 onwards for the
// steps, then 99,0. In the process-plan line a plan is 10, then state, time, state for each step,
// then 99,10. Times 5, 7 and 3 thus give 10, 11,5,11, 12,7,12, 13,3,13, 99,10. States keep
// counting across the plans of a part type, so a second plan after two steps begins 10,13.
TEST_F(InputFiles, WritesEachPartTypeExactly) {
  const struct {
    const char* name;
    // A new plan begins where the plan number differs from the step before, not once for each
    // distinct number: 1, 1, 2, 2, 1, 1 is written as three plans. An index without records still
    // gets its two files, with the states 10,0,99,0 and an empty plan line.
    std::vector<Row> final;
    // Files already in the folder. The stale line is longer than its replacement, so leftover
    // bytes at the end would show up.
    Files before;
    int presses;
    Files after;  // every file in the folder afterwards
  } cases[] = {
      {"three part types, one and two plans, plan 0",
       {{101, 1, 5},
        {101, 2, 7},
        {101, 3, 3},
        {201, 1, 5},
        {201, 3, 7},
        {202, 2, 4},
        {202, 3, 6},
        {300, 4, 8}},
       {},
       1,
       {{"partplantstate1.txt", "10,0,11,1,12,2,13,4,99,0\r\n"},
        {"partprocessplan1.txt", "10,11,5,11,12,7,12,13,3,13,99,10\r\n"},
        {"partplantstate2.txt", "10,0,11,1,12,4,13,2,14,4,99,0\r\n"},
        {"partprocessplan2.txt", "10,11,5,11,12,7,12,99,10,10,13,4,13,14,6,14,99,10\r\n"},
        {"partplantstate3.txt", "10,0,11,8,99,0\r\n"},
        {"partprocessplan3.txt", "10,11,8,11,99,10\r\n"}}},
      {"a plan of two steps, then one of one",
       {{101, 1, 5}, {101, 2, 7}, {102, 3, 9}},
       {},
       1,
       {{"partplantstate1.txt", "10,0,11,1,12,2,13,4,99,0\r\n"},
        {"partprocessplan1.txt", "10,11,5,11,12,7,12,99,10,10,13,9,13,99,10\r\n"}}},
      {"a plan of one step, then one of two",
       {{101, 1, 5}, {102, 2, 6}, {102, 3, 7}},
       {},
       1,
       {{"partplantstate1.txt", "10,0,11,1,12,2,13,4,99,0\r\n"},
        {"partprocessplan1.txt", "10,11,5,11,99,10,10,12,6,12,13,7,13,99,10\r\n"}}},
      {"indexes 1 and 3 only",
       {{101, 2, 5}, {301, 3, 6}},
       {},
       1,
       {{"partplantstate1.txt", "10,0,11,2,99,0\r\n"},
        {"partprocessplan1.txt", "10,11,5,11,99,10\r\n"},
        {"partplantstate2.txt", "10,0,99,0\r\n"},
        {"partprocessplan2.txt", "\r\n"},
        {"partplantstate3.txt", "10,0,11,4,99,0\r\n"},
        {"partprocessplan3.txt", "10,11,6,11,99,10\r\n"}}},
      {"ten steps use the states 11 to 20",
       tenSteps(),
       {},
       1,
       {{"partplantstate1.txt",
         "10,0,11,1,12,2,13,4,14,8,15,16,16,32,17,64,18,128,19,256,20,512,99,0\r\n"},
        {"partprocessplan1.txt",
         "10,11,10,11,12,20,12,13,30,13,14,40,14,15,50,15,16,60,16,17,70,17,18,80,18,19,90,19,20,"
         "100,"
         "20,99,10\r\n"}}},
      {"plan numbers 1, 1, 2, 2, 1, 1 make three plans",
       {{101, 1, 1}, {101, 2, 2}, {102, 3, 3}, {102, 4, 4}, {101, 5, 5}, {101, 6, 6}},
       {},
       1,
       {{"partplantstate1.txt", "10,0,11,1,12,2,13,4,14,8,15,16,16,32,99,0\r\n"},
        {"partprocessplan1.txt",
         "10,11,1,11,12,2,12,99,10,10,13,3,13,14,4,14,99,10,10,15,5,15,16,6,16,99,10\r\n"}}},
      {"masks: machines 1, 2, 3, 10 and 3 again",
       {{101, 1, 1}, {101, 2, 1}, {101, 3, 1}, {101, 10, 1}, {101, 3, 1}},
       {},
       1,
       {{"partplantstate1.txt", "10,0,11,1,12,2,13,4,14,512,15,4,99,0\r\n"},
        {"partprocessplan1.txt", "10,11,1,11,12,1,12,13,1,13,14,1,14,15,1,15,99,10\r\n"}}},
      {"two presses write the same files; old content is replaced",
       {{101, 1, 5}},
       {{"partplantstate1.txt", "stale content that is longer than the new line\r\n"}},
       2,
       {{"partplantstate1.txt", "10,0,11,1,99,0\r\n"},
        {"partprocessplan1.txt", "10,11,5,11,99,10\r\n"}}},
      {"files of a larger earlier run are left alone",
       {{101, 1, 5}},
       {{"partplantstate2.txt", "old 2"}, {"partprocessplan2.txt", "old 2"}, {"notes.txt", "mine"}},
       1,
       {{"partplantstate1.txt", "10,0,11,1,99,0\r\n"},
        {"partprocessplan1.txt", "10,11,5,11,99,10\r\n"},
        {"partplantstate2.txt", "old 2"},
        {"partprocessplan2.txt", "old 2"},
        {"notes.txt", "mine"}}},
      {"an empty run table writes nothing",
       {},
       {{"partplantstate1.txt", "old"}},
       1,
       {{"partplantstate1.txt", "old"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the database SetUp made or the previous case used; otherwise rows and files of one
    // case would run into the next.
    fresh();
    put(c.before);
    load(c.final);
    // The table is loaded once, outside this loop, so a repeated press has to produce the same
    // files from the same records.
    for (int i = 0; i < c.presses; ++i) {
      const Outcome<QStringList> outcome = press();
      EXPECT_TRUE(outcome.ok()) << outcome.message().toStdString();
    }
    // Comparing the whole map also catches a file that should not have been written or one that
    // was wrongly removed.
    EXPECT_EQ(present(), c.after);
  }
}

TEST_F(InputFiles, CreatesAMissingFolder) {
  // Makes sure the fixture has not created the folder itself, or the test would prove nothing. For
  // the same reason put is not called here.
  ASSERT_FALSE(QDir(folder()).exists());
  ASSERT_TRUE(press({{101, 1, 5}}).ok());
  // One part type gives two files, its states and its plans.
  EXPECT_EQ(present().size(), 2u);
}

// Files are written part type by part type, states before plans. The fourth file fails, so three
// are kept, and part type 3 is not begun.
TEST_F(InputFiles, AFileThatCannotBeWrittenStopsTheRunAndSaysWhatWasKept) {
  // A folder in the place of part type 2's process-plan file cannot be replaced by a file.
  QDir().mkpath(folder() + QStringLiteral("/partprocessplan2.txt"));
  // An old file of part type 3 shows that the run really stopped: it must keep its content.
  put({{"partplantstate3.txt", "old 3"}});

  const Outcome<QStringList> outcome = press({{101, 1, 5}, {201, 2, 6}, {301, 3, 7}});
  ASSERT_FALSE(outcome.ok());
  const std::string failure = outcome.message().toStdString();
  EXPECT_NE(failure.find("partprocessplan2.txt could not be written"), std::string::npos)
      << failure;
  EXPECT_NE(failure.find(
                "The files written before it were kept: partplantstate1.txt, partprocessplan1.txt, "
                "partplantstate2.txt."),
            std::string::npos)
      << failure;
  EXPECT_NE(failure.find("The files of part type 3 were not written."), std::string::npos)
      << failure;
  // The folder named partprocessplan2.txt is missing from this map because present lists files
  // only.
  EXPECT_EQ(present(), (Files{{"partplantstate1.txt", "10,0,11,1,99,0\r\n"},
                              {"partprocessplan1.txt", "10,11,5,11,99,10\r\n"},
                              {"partplantstate2.txt", "10,0,11,2,99,0\r\n"},
                              {"partplantstate3.txt", "old 3"}}));
}

TEST_F(InputFiles, AFileWhereTheFolderShouldBeWritesNothing) {
  // Creates a plain file under the folder's own name, so the folder cannot be made.
  QFile file(folder());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Closed before the press, so that an open handle cannot be the reason for the refusal.
  file.close();
  const Outcome<QStringList> outcome = press({{101, 1, 5}});
  EXPECT_FALSE(outcome.ok());
  EXPECT_NE(outcome.message().indexOf(
                QStringLiteral("is a file, not a folder. No input file was written.")),
            -1);
  EXPECT_TRUE(QFileInfo(folder()).isFile());  // nothing was written where the folder should be
}

}  // namespace
