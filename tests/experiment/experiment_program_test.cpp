// ostrevan-experiment end to end on small plant databases: a ranking worked out by hand, zero-
// width intervals without breakdowns, runs the simulator refuses, resuming, and bad input.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <map>

#include "experiment_plant.h"
#include "jet/database.h"
#include "tools/demo_database.h"

namespace experimenttest {
namespace {

namespace fs = std::filesystem;

// A missing or broken file gives an empty object, whose look-ups yield 0, false or empty text, so
// the failure shows up in the caller's comparison.
QJsonObject json(const std::string& folder) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(fileText(folder + "/experiment.json")))
      .object();
}

// name -> combination object of experiment.json
std::map<std::string, QJsonObject> combinations(const QJsonObject& document) {
  // The map sorts by name and so loses the ranking; a test of the order has to read the array.
  // Looking up an unknown name with [] adds an empty object, which then reads as zeros.
  std::map<std::string, QJsonObject> all;
  for (const QJsonValue& c : document["combinations"].toArray())
    all[c["name"].toString().toStdString()] = c.toObject();
  return all;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Every file below `folder`, by relative path, with its content.
std::map<std::string, std::string> tree(const std::string& folder) {
  // Relative paths let the trees of two folders compare equal. Folders without files leave no
  // trace in the map.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = fileText(entry.path().string());
  }
  return files;
}

// Three part types, each one step on a machine of its own, no breakdowns: part 1 takes 2 units
// on machine 8, part 2 3 units on machine 9, part 3 5 units on machine 10. The highest machine
// of any combination is at least 8, so 16 or more parts are in the cell and no machine ever
// waits for work: N parts of one type take N x t, plus 10 on the way out for the last one.
class HandCheckedCell : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test works on a half-filled
  // database.
  void SetUp() override {
    ASSERT_TRUE(db_.ok()) << db_.error();
    // Machines are numbered from 1 without gaps, so ten are needed to reach 8, 9 and 10. The cell
    // takes in only those three.
    addPlant(db_, std::vector<double>(10, 0.0), {{1, {8, 9, 10}}},
             {{1, {{{8, 2}}}}, {2, {{{9, 3}}}}, {3, {{{10, 5}}}}});
    ASSERT_TRUE(db_.ok()) << db_.error();
    // The folder is only named, not made, so its existence later shows whether the program wrote
    // anything.
    out_ = dir_.path().toStdString() + "/out";
  }
  PlantDatabase db_;
  QTemporaryDir dir_;
  std::string out_;
};

TEST_F(HandCheckedCell, RanksAsWorkedOutByHandWithZeroWidthIntervals) {
  const std::string before = fileText(db_.databasePath());
  const std::string journal = fileText(db_.databasePath() + "-journal");
  // No --database is given, so the program has to find the fixture's database at its default
  // place. Three single types and three pairs make six combinations.
  const Ran ran = runExperiment({"--cell", "1", "--types", "1-2", "--replications", "4", "--parts",
                                 "100", "--measure", "makespan", "--out", out_, "--jobs", "3"});
  ASSERT_EQ(ran.code, 0) << ran.errors;
  EXPECT_EQ(fileText(db_.databasePath()), before) << "the database must not change";
  EXPECT_EQ(fileText(db_.databasePath() + "-journal"), journal);

  // One type: 100 x t + 10. Two types: 50 parts each; the slower machine never waits, so its
  // 50 x t plus 10 decides (1-2: 160; 1-3 and 2-3: 260).
  const std::vector<std::pair<std::string, double>> expected = {
      {"1-2", 160}, {"1", 210}, {"1-3", 260}, {"2-3", 260}, {"2", 310}, {"3", 510}};
  const QJsonObject document = json(out_);
  const QJsonArray ranking = document["combinations"].toArray();
  ASSERT_EQ(ranking.size(), 6);
  // EXPECT_EQ compares the doubles exactly. The makespans can stand this because four equal whole
  // numbers average without rounding. 1-3 and 2-3 tie at 260, and the expected order puts 1-3
  // first.
  for (int i = 0; i < 6; ++i) {
    const QJsonObject c = ranking[i].toObject();
    SCOPED_TRACE(c["name"].toString().toStdString());
    EXPECT_EQ(c["name"].toString().toStdString(), expected[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(c["makespan"]["mean"].toDouble(), expected[static_cast<std::size_t>(i)].second);
    EXPECT_EQ(c["throughput"]["mean"].toDouble(),
              100 / expected[static_cast<std::size_t>(i)].second);
    // Without breakdowns every replication is the same run: intervals of width zero.
    for (const char* measure : {"throughput", "makespan", "meanFlowTime"}) {
      // A missing halfWidth reads as -1, so it can't pass for an interval of width zero.
      EXPECT_EQ(c[measure]["halfWidth"].toDouble(-1), 0.0) << measure;
    }
    const QJsonArray runs = c["runs"].toArray();
    ASSERT_EQ(runs.size(), 4);
    for (const QJsonValue& run : runs) EXPECT_EQ(run["makespan"], runs[0]["makespan"]);
    // Only the first is the best. The tie at 260 is between two others, so with zero-width
    // intervals none is too close to the best to tell apart.
    EXPECT_EQ(c["best"].toBool(), i == 0);
    EXPECT_FALSE(c["notDistinguishableFromBest"].toBool());
  }
  // The CSV says the same, best first.
  const std::string csv = fileText(out_ + "/experiment.csv");
  // The leading line break ties the match to the start of a row: rank 1, combination 1-2, four
  // runs simulated, none failed. The mean throughput is 100 / 160 = 0.625, and both ends of its
  // interval are the same.
  EXPECT_NE(csv.find("\r\n1,1-2,4,0,0.625,0.625,0.625,160,160,160,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n6,3,4,0,"), std::string::npos) << csv;
}

TEST_F(HandCheckedCell, RunsTheSimulatorOrTheScreensRefuseAreRecordedAndTheOthersGoOn) {
  // Machine 9 gets a negative failure rate, which the simulator refuses; only part 2 uses it.
  // Part 3 has eleven steps, one more than "CREATE TEXT FILES" takes.
  PlantDatabase db;
  // The ninth rate belongs to machine 9. The last part gets one plan of eleven equal steps, each 1
  // unit on machine 10.
  addPlant(
      db, {0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, {{1, {8, 9, 10}}},
      {{1, {{{8, 2}}}}, {2, {{{9, 3}}}}, {3, {std::vector<std::pair<int, int>>(11, {10, 1})}}});
  ASSERT_TRUE(db.ok()) << db.error();
  const Ran ran = runExperiment({"--database", db.databasePath(), "--cell", "1", "--types", "1",
                                 "--replications", "3", "--parts", "50", "--out", out_});
  // Refused runs don't make the experiment fail: the exit code is 0 and the refusals are told per
  // combination.
  ASSERT_EQ(ran.code, 0) << ran.errors;
  auto all = combinations(json(out_));
  EXPECT_EQ(all["1"]["simulatedRuns"].toInt(), 3);
  EXPECT_EQ(all["1"]["runs"].toArray().size(), 3);
  EXPECT_EQ(all["2"]["simulatedRuns"].toInt(), 0);
  EXPECT_EQ(all["2"]["failedRuns"].toInt(), 3);
  const std::string failure = all["2"]["failure"].toString().toStdString();
  // The refusal has to name the machine's rate, so that a user can find the bad value in the
  // database.
  EXPECT_NE(failure.find("RATE9"), std::string::npos) << failure;
  EXPECT_NE(failure.find("negative"), std::string::npos) << failure;
  // Part 2 is still listed, with no simulated runs and three failed ones, instead of being left
  // out.
  EXPECT_NE(fileText(out_ + "/experiment.csv").find("\r\n2,2,0,3,"), std::string::npos);
  EXPECT_EQ(all["3"]["simulatedRuns"].toInt(), 0);
  EXPECT_EQ(all["3"]["failedRuns"].toInt(), 3);
  // "Part type 1" is the position in the combination, not the part's id: part 3 alone is the first
  // type of its run.
  EXPECT_EQ(all["3"]["failure"].toString().toStdString(),
            "Record 11 of the run table FINAL is step 11 of part type 1; a part type has at most "
            "10 steps. "
            "No input file was written.");
  EXPECT_FALSE(fs::exists(out_ + "/inputs/3"));
}

TEST_F(HandCheckedCell, ACellWithMoreLegalPartsThanTheListHoldsIsRefusedAsTheScreenRefusesIt) {
  PlantDatabase db;
  std::vector<Part> parts;
  // All eleven parts run on machine 1, the only machine of the cell, so all are legal: one more
  // than the list holds.
  for (int p = 1; p <= 11; ++p) parts.push_back({p, {{{1, p}}}});
  addPlant(db, {0}, {{1, {1}}}, parts);
  ASSERT_TRUE(db.ok()) << db.error();
  const Ran ran = runExperiment(
      {"--database", db.databasePath(), "--cell", "1", "--types", "1", "--out", out_});
  EXPECT_EQ(ran.code, 2);
  EXPECT_EQ(
      ran.errors,
      "ostrevan-experiment: --cell 1: Cell 1 can make 11 parts, but at most 10 can be listed. "
      "The list of parts allowed with the selected cell was not changed.\n");
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(HandCheckedCell, BadInputIsOneLineNamingTheArgumentExitTwoAndNothingWritten) {
  // The file serves twice: as something that is no database, and as a parent below which no output
  // folder can be made. It is written inside its own braces so that the stream is closed before
  // the program reads it.
  const std::string text = dir_.path().toStdString() + "/notes.txt";
  { std::ofstream(text) << "not a database\n"; }
  const std::string empty = dir_.path().toStdString() + "/empty.mdb";
  // A real database without tables, to tell "not a plant database" apart from a file that can't be
  // read as a database at all.
  ASSERT_TRUE(jet::Database::Create(empty, {}).ok());
  const std::vector<std::string> good = {"--cell", "1", "--types", "2", "--out", out_};
  const auto with = [&](std::vector<std::string> changes) {
    std::vector<std::string> args = good;
    for (std::size_t i = 0; i + 1 < changes.size(); i += 2) {
      auto at = std::find(args.begin(), args.end(), changes[i]);
      if (at == args.end()) {
        args.push_back(changes[i]);
        args.push_back(changes[i + 1]);
      } else if (changes[i + 1] == "<none>") {
        args.erase(at, at + 2);
      } else {
        *(at + 1) = changes[i + 1];
      }
    }
    return args;
  };
  // Options as they stand, after the good ones.
  const auto plus = [&](const std::vector<std::string>& more) {
    // Needed for options such as --select-best that have no value, which the pairs of the other
    // helper can't express.
    std::vector<std::string> args = good;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Each text is only looked for somewhere in the error line, so a case can leave out wording that
  // depends on the system. The range 2-4 is refused although 2 would do, since the cell has three
  // legal parts, and cell 01 is refused although cell 1 exists.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {with({"--database", dir_.path().toStdString() + "/missing.mdb"}),
       "--database " + dir_.path().toStdString() + "/missing.mdb: the file does not exist"},
      {with({"--database", text}), "--database " + text + ": "},
      {with({"--database", empty}), "not a plant database: it has no table CELL"},
      {with({"--cell", "7"}), "--cell 7: the database has no cell 7"},
      {with({"--cell", "01"}), "--cell 01: the database has no cell 01"},
      {with({"--types", "4"}),
       "--types: Not Enough Legal Parts to Run Simulation: cell 1 has 3 legal part types (1, 2, "
       "3)"},
      {with({"--types", "2-4"}), "--types: Not Enough Legal Parts to Run Simulation"},
      {with({"--types", "0"}), "--types: 0 is below 1"},
      {with({"--types", "3-2"}), "--types: 3-2: K2 is below K"},
      {with({"--replications", "0"}), "--replications: 0 is below 1"},
      {with({"--replications", "ten"}), "--replications: \"ten\" is not a whole number"},
      {with({"--parts", "0"}), "--parts 0: "},
      {with({"--parts", "40000"}), "--parts 40000: "},
      {with({"--parts", "many"}), "--parts many: "},
      {with({"--out", text + "/results"}), "--out " + text + "/results: "},
      {with({"--measure", "speed"}),
       "--measure: \"speed\" is not one of throughput, makespan, flow"},
      {with({"--cell", "<none>"}), "--cell: missing"},
      {with({"--colour", "red"}), "--colour: unknown option"},
      {with({"--simulator", text + "/no-such-program"}), "is not a program file"},
      {with({"--retries", "2"}), "--retries: needs --simulator or --slurm"},
      {with({"--partition", "batch"}), "--partition: needs --slurm"},
      {plus({"--select-best"}), "--indifference: missing"},
      {plus({"--select-best", "--indifference", "0"}), "--indifference: 0 is not above 0"},
      {plus({"--select-best", "--indifference", "1", "--confidence", "1"}),
       "--confidence: 1 is not between 0.5 and 1"},
      {plus({"--select-best", "--indifference", "1", "--replications", "1"}),
       "--replications: the first stage of --select-best needs at least 2"},
      // In-process there is no ostrevan-experiment for the tasks to start.
      {plus({"--slurm"}), "--slurm: the Slurm tasks run the program ostrevan-experiment"},
      {plus({"--slurm", "--time", "-1"}), "--time: \"-1\" is not a value"},
      {with({"--simulator", "/bin/sh", "--run-timeout", "0"}), "--run-timeout: 0 is below 1"},
  };
  // All cases share one output folder, so a case that wrote to it would make the later ones fail
  // as well; the first failure is the one to look at. The trace shows its whole command line.
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Ran ran = runExperiment(c.args);
    EXPECT_EQ(ran.code, 2);
    EXPECT_EQ(ran.errors.rfind("ostrevan-experiment: ", 0), 0u) << ran.errors;
    EXPECT_NE(ran.errors.find(c.says), std::string::npos) << ran.errors;
    // Exactly one line break means one line of error, with no usage text after it.
    EXPECT_EQ(std::count(ran.errors.begin(), ran.errors.end(), '\n'), 1) << ran.errors;
    EXPECT_TRUE(ran.out.empty()) << ran.out;
    EXPECT_FALSE(fs::exists(out_));
    EXPECT_FALSE(fs::exists(text + "/results"));
  }
}

// These tests compare whole output folders of experiments on the demo database. That works only if
// the files depend on the arguments and not on how many goes or jobs the work took.
class DemoPlant : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    database_ = dir_.path().toStdString() + "/demo.mdb";
    auto created = demo::CreateDemoDatabase(database_, false);
    ASSERT_TRUE(created.ok()) << created.status().message();
  }
  // The order matters to callers: index 9 is the value of --parts and the last element is the
  // output folder, and both are overwritten by position. A new option belongs before --out and
  // after --parts.
  std::vector<std::string> args(const std::string& out, int replications) const {
    return {"--database", database_, "--cell",         "4",
            "--types",    "1-3",     "--replications", std::to_string(replications),
            "--parts",    "400",     "--seed",         "7",
            "--out",      out};
  }
  QTemporaryDir dir_;
  std::string database_;
};

TEST_F(DemoPlant, AnExperimentFinishedInTwoGoesLeavesTheSameFilesAsOneInOneGo) {
  const std::string once = dir_.path().toStdString() + "/once";
  const std::string twice = dir_.path().toStdString() + "/twice";
  // The folder done in one go is the yardstick: 14 combinations with five replications each, 70
  // runs.
  ASSERT_EQ(runExperiment(args(once, 5)).code, 0);

  // Part of the runs first; then a run cut short in the store, as a stop while writing leaves it.
  ASSERT_EQ(runExperiment(args(twice, 2)).code, 0);
  { std::ofstream(twice + "/experiment-runs.tsv", std::ios::app) << "run1\t0123456789abcdef0123"; }
  // The first two replications, 14 x 2 = 28 runs, come from the store, and the other 14 x 3 = 42
  // are simulated. The half line has no line end and must count neither as a run nor as an error.
  const Ran second = runExperiment(args(twice, 5));
  ASSERT_EQ(second.code, 0) << second.errors;
  EXPECT_NE(second.out.find("42 of 42 runs done, 28 taken from earlier runs"), std::string::npos)
      << second.out;
  // The store is part of the tree, so the half line must have gone from it and the runs must stand
  // as they do after one go.
  EXPECT_EQ(tree(twice), tree(once));

  // Nothing is left to do a third time, and the files stay as they are.
  const Ran third = runExperiment(args(twice, 5));
  EXPECT_NE(third.out.find("0 of 0 runs done, 70 taken from earlier runs"), std::string::npos)
      << third.out;
  EXPECT_EQ(tree(twice), tree(once));
}

TEST_F(DemoPlant, CtrlCStopsCleanlyKeepsTheFinishedRunsAndTheNextRunFinishesTheSame) {
  const std::string once = dir_.path().toStdString() + "/once";
  const std::string stopped = dir_.path().toStdString() + "/stopped";
  std::vector<std::string> long_args = args(once, 40);
  // With 40 replications of 20000 parts each there is enough work left when the signal comes.
  long_args[9] = "20000";  // --parts
  ASSERT_EQ(runExperiment(long_args).code, 0);

  QStringList arguments;
  // The folder has to be replaced while it is still the last element, before --jobs goes behind
  // it. A single job stretches the run, which gives the signal time to arrive before the end.
  long_args.back() = stopped;
  long_args.push_back("--jobs");
  long_args.push_back("1");
  for (const std::string& a : long_args) arguments << QString::fromStdString(a);
  // A process of its own is needed here, since SIGINT would otherwise hit the test program.
  QProcess program;
  program.start(QStringLiteral(OSTREVAN_BINARY_DIR "/experiment/ostrevan-experiment"), arguments);
  // The process id is valid only once the program has started. The wait below ends after 400 x 10
  // ms, about four seconds, and the signal is then sent even if no store has appeared.
  ASSERT_TRUE(program.waitForStarted());
  // Stop it once the first runs are in the store.
  for (int i = 0; i < 400 && !fs::exists(stopped + "/experiment-runs.tsv"); ++i)
    QThread::msleep(10);
  ::kill(static_cast<pid_t>(program.processId()), SIGINT);
  ASSERT_TRUE(program.waitForFinished(60000));
  const QString said = QString::fromUtf8(program.readAllStandardOutput());
  // 130 is 128 plus 2, the number of SIGINT, the usual exit code after Ctrl-C. With another code
  // the test fails, as it then hasn't shown a stop at all.
  if (program.exitCode() == 130) {
    EXPECT_TRUE(said.contains(QStringLiteral("stopped: the finished runs are kept")))
        << said.toStdString();
    const QJsonObject partial = json(stopped);
    EXPECT_FALSE(partial["experiment"]["complete"].toBool());
    EXPECT_NE(fileText(stopped + "/experiment.html").find("stopped before all its runs were done"),
              std::string::npos);
    // Every row of the CSV says so, so that no row passes for a finished result.
    const std::string csv = fileText(stopped + "/experiment.csv");
    // The remark closes each row, so it must occur once per line break, less one for the header.
    EXPECT_EQ(occurrences(csv, ",no, stopped before every run was done\r\n"),
              occurrences(csv, "\r\n") - 1)
        << csv;
  } else {
    ADD_FAILURE() << "the experiment ended before it could be stopped (exit " << program.exitCode()
                  << ")";
  }
  // Takes --jobs and its value off again, which leaves the stopped folder as the output. The rest
  // is then finished in this process with the default number of jobs.
  long_args.resize(long_args.size() - 2);
  ASSERT_EQ(runExperiment(long_args).code, 0);
  // Equal trees show that neither the stop nor the number of jobs leaves a mark in the files.
  EXPECT_EQ(tree(stopped), tree(once));
}

}  // namespace
}  // namespace experimenttest
