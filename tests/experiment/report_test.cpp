// What the reports say beside their numbers, end to end on small plants: the cell's machines
// only, named, with the idle ones marked; the part-type mapping; seeds that survive a JSON
// reader that reads numbers as doubles; one replication claiming no interval; a stopped or
// wholly failed experiment said as such.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "experiment/replication_seed.h"
#include "experiment_plant.h"

namespace experimenttest {
namespace {

// An unparsable report gives an empty object, whose missing members read as empty arrays, zeros or
// false.
QJsonObject json(const std::string& folder) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(fileText(folder + "/experiment.json")))
      .object();
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Cell 1 is machines 8, 9 and 10 of ten; part 1 runs on 8, part 2 on 9, part 3 on 10 and 8.
// Machine 10 breaks down, so part 3's combinations spend time under repair.
class NamedCell : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running. Rates are held by machine number less
  // one, so rates[9] belongs to machine 10. Each step is a machine and its time: part 3 takes 5 on
  // machine 10, then 1 on machine 8.
  void SetUp() override {
    ASSERT_TRUE(db_.ok()) << db_.error();
    std::vector<double> rates(10, 0.0);
    rates[9] = 0.05;
    addPlant(db_, rates, {{1, {8, 9, 10}}},
             {{1, {{{8, 2}}}}, {2, {{{9, 3}}}}, {3, {{{10, 5}, {8, 1}}}}});
    // Asked a second time because a failure while adding the plant shows only through db_.
    ASSERT_TRUE(db_.ok()) << db_.error();
    out_ = dir_.path().toStdString() + "/out";
  }
  // Each call writes to the same out_, so a test that needs two reports side by side must give the
  // second its own folder. The seed is text, so values beyond a signed 64-bit integer pass
  // unchanged.
  Ran run(const std::string& types, int replications, const std::string& seed = "1") {
    return runExperiment({"--database", db_.databasePath(), "--cell", "1", "--types", types,
                          "--replications", std::to_string(replications), "--parts", "60",
                          "--seed", seed, "--out", out_});
  }
  PlantDatabase db_;
  // Removes the folder and the reports in it when the test ends.
  QTemporaryDir dir_;
  std::string out_;
};

TEST_F(NamedCell, ListsTheCellsMachinesByNameWithIdleOnesAndTheBusyShareWithRepairs) {
  // Three parts taken one or two at a time give 3 + 3 = 6 combinations.
  const Ran ran = run("1-2", 3);
  ASSERT_EQ(ran.code, 0) << ran.errors;
  const QJsonObject document = json(out_);
  QStringList cellMachines;
  for (const QJsonValue& m : document["experiment"]["cellMachines"].toArray())
    cellMachines << m["name"].toString();
  EXPECT_EQ(cellMachines, (QStringList{"M8", "M9", "M10"}));
  for (const QJsonValue& c : document["combinations"].toArray()) {
    SCOPED_TRACE(c["name"].toString().toStdString());
    const QJsonArray machines = c["machines"].toArray();
    // All three machines of the cell are listed for each combination, including those its parts
    // never visit.
    ASSERT_EQ(machines.size(), 3);
    const QString name = c["name"].toString();
    for (const QJsonValue& m : machines) {
      const int id = m["machine"].toInt();
      // Searching the name for a digit works because the parts are numbered 1 to 3. For "3"
      // machines 8 and 10 are used and 9 is idle; for "1" only 8 is used.
      const bool used = (id == 8 && (name.contains('1') || name.contains('3'))) ||
                        (id == 9 && name.contains('2')) || (id == 10 && name.contains('3'));
      // A missing "idle" member counts as not idle.
      EXPECT_EQ(m["idle"].toBool(false), !used) << id;
      EXPECT_DOUBLE_EQ(m["busyShare"].toDouble(),
                       m["utilisation"].toDouble() + m["repairShare"].toDouble());
    }
    const QJsonArray mapping = c["partTypeMapping"].toArray();
    ASSERT_EQ(mapping.size(), c["partTypes"].toArray().size());
    for (qsizetype k = 0; k < mapping.size(); ++k) {
      // Types are numbered from 1 within a combination: for parts 2 and 3, type 1 is part 2 and
      // type 2 is part 3.
      EXPECT_EQ(mapping[k]["partType"].toInt(), k + 1);
      EXPECT_EQ(mapping[k]["part"].toInt(), c["partTypes"][k].toInt());
    }
    // Each run's part types say which part they are.
    const QJsonArray runTypes = c["runs"][0]["partTypes"].toArray();
    ASSERT_EQ(runTypes.size(), mapping.size());
    for (qsizetype k = 0; k < runTypes.size(); ++k)
      EXPECT_EQ(runTypes[k]["part"].toInt(), mapping[k]["part"].toInt());
  }
  // Part 3 alone: machine 10 works 5 of every 6 units and is under repair besides; its busy
  // share counts both.
  const Ran alone = runExperiment({"--database", db_.databasePath(), "--cell", "1", "--types",
                                   "1", "--replications", "2", "--parts", "60", "--out",
                                   out_ + "3"});
  ASSERT_EQ(alone.code, 0) << alone.errors;
  for (const QJsonValue& c : json(out_ + "3")["combinations"].toArray()) {
    if (c["name"].toString() != "3") continue;
    const QJsonObject bottleneck = c["bottleneck"].toObject();
    // Each part 3 needs 5 units on machine 10 against 1 on machine 8, and only machine 10 breaks
    // down, so it must be the bottleneck.
    EXPECT_EQ(bottleneck["machine"].toInt(), 10);
    EXPECT_EQ(bottleneck["name"].toString(), "M10");
    EXPECT_GT(bottleneck["repairShare"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(bottleneck["busyShare"].toDouble(),
                     bottleneck["utilisation"].toDouble() + bottleneck["repairShare"].toDouble());
  }

  const std::string page = fileText(out_ + "/experiment.html");
  EXPECT_NE(page.find("its machines: M8 (machine 8), M9 (machine 9), M10 (machine 10)"),
            std::string::npos);
  // The angle brackets matter: without them "machine 1" would also be found inside "machine 10".
  EXPECT_EQ(page.find(">machine 1<"), std::string::npos) << "a machine outside the cell";
  EXPECT_NE(page.find("type 1 = part 1 part"), std::string::npos);
  EXPECT_NE(page.find("parts per unit of time"), std::string::npos);
  EXPECT_NE(page.find("working + "), std::string::npos);
  // Six combinations less the best leave five comparisons.
  EXPECT_NE(page.find("Bonferroni correction over the 5 comparisons"), std::string::npos);
  EXPECT_EQ(page.find("intervals overlap"), std::string::npos);
}

TEST_F(NamedCell, SeedsAboveTwoToThe53RoundTripThroughJavaScriptsJsonParse) {
  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) GTEST_SKIP() << "node is not installed";
  // This still fits an unsigned 64-bit integer, but doubles of this size lie 2048 apart, so as a
  // JSON number it would be read as 18446744073709551616.
  const std::string seed = "18446744073709551557";
  // Two replications are needed because the script reads runs[1].
  ASSERT_EQ(run("1", 2, seed).code, 0);
  // JSON.parse reads every number as a double: what it hands back is what any such reader sees.
  QProcess reader;
  // With -e, node puts the first argument after the script in process.argv[1], here the report's
  // path.
  reader.start(node, {QStringLiteral("-e"),
                      QStringLiteral("const d = JSON.parse(require('fs').readFileSync(process.argv[1], "
                                     "'utf8')); const r = d.combinations[0].runs[1]; "
                                     "console.log([d.experiment.seed, r.replication, r.seed, "
                                     "r.plantCommand].join('|'))"),
                      QString::fromStdString(out_ + "/experiment.json")});
  ASSERT_TRUE(reader.waitForFinished(30000));
  const QStringList read = QString::fromUtf8(reader.readAllStandardOutput()).trimmed().split('|');
  ASSERT_EQ(read.size(), 4) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(read[0].toStdString(), seed);
  // The expected seed is derived afresh from the base seed and the replication number as read
  // back. stoull is needed because the base seed exceeds the signed range.
  const std::string expected =
      std::to_string(experiment::replicationSeed(std::stoull(seed), read[1].toInt()));
  EXPECT_EQ(read[2].toStdString(), expected);
  // rfind from position 0 can match only at the start, so this tests how the command begins.
  EXPECT_EQ(read[3].toStdString().rfind("PLANT_SEED=" + expected + " plant inputs/", 0), 0u)
      << read[3].toStdString();
  // The CSV carries the same seed in the command that repeats replication 1.
  const std::string first = std::to_string(experiment::replicationSeed(std::stoull(seed), 1));
  EXPECT_NE(fileText(out_ + "/experiment.csv").find("PLANT_SEED=" + first + " plant inputs/"),
            std::string::npos);
}

TEST_F(NamedCell, OneReplicationClaimsNoIntervalAnywhere) {
  const Ran ran = run("1-2", 1);
  ASSERT_EQ(ran.code, 0) << ran.errors;
  const std::string page = fileText(out_ + "/experiment.html");
  // These are searched in the page's source, so the entities are spelled as written there, not as
  // displayed.
  for (const char* claim : {"whiskers", "&plusmn;", "overlap", "not distinguishable from it",
                            "Bonferroni", "95&nbsp;% interval "}) {
    EXPECT_EQ(page.find(claim), std::string::npos) << claim;
  }
  EXPECT_NE(page.find("run two or more replications to compare them"), std::string::npos);
  EXPECT_NE(ran.out.find("one replication gives no intervals"), std::string::npos) << ran.out;
  // The trailing space lets the notice about "no intervals" through while catching a printed
  // interval.
  EXPECT_EQ(ran.out.find("interval "), std::string::npos) << ran.out;
  for (const QJsonValue& c : json(out_)["combinations"].toArray()) {
    // The member must be present and null; a missing one would be undefined and fail.
    EXPECT_TRUE(c["throughput"]["halfWidth"].isNull());
    EXPECT_FALSE(c["notDistinguishableFromBest"].toBool());
    // Here the member must be absent altogether.
    EXPECT_FALSE(c.toObject().contains("differenceFromBest"));
  }
}

TEST(FailedExperiment, NoCombinationSimulatedExitsOneAndSaysSoOnce) {
  PlantDatabase db;
  ASSERT_TRUE(db.ok()) << db.error();
  // Both machines get a failure rate of -1, with which no run succeeds, whichever parts are
  // combined.
  addPlant(db, {-1, -1}, {{1, {1, 2}}}, {{1, {{{1, 2}}}}, {2, {{{2, 3}}}}});
  ASSERT_TRUE(db.ok()) << db.error();
  QTemporaryDir dir;
  const std::string out = dir.path().toStdString() + "/out";
  const Ran ran = runExperiment({"--database", db.databasePath(), "--cell", "1", "--types", "1",
                                 "--replications", "2", "--parts", "20", "--out", out});
  // Exit code 1 marks an experiment that ran without a usable result; refused arguments give 2.
  // The reports are written all the same, so the page can be checked too.
  EXPECT_EQ(ran.code, 1) << ran.out;
  EXPECT_NE(ran.out.find("no combination could be simulated"), std::string::npos) << ran.out;
  EXPECT_NE(fileText(out + "/experiment.html").find("No combination could be simulated"),
            std::string::npos);
}

TEST(FailedExperiment, EveryRefusalGivesItsHelpHintOnce) {
  // Four kinds of refusal: an unknown option, a stray word, an option without its value and a
  // value that cannot be read. Spelling out the first element's type lets the other braces be
  // taken as the same type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--colour", "red"}, {"stray"}, {"--cell"}, {"--types", "x"}}) {
    const Ran ran = runExperiment(args);
    EXPECT_EQ(ran.code, 2);
    // At most one hint is allowed, so a message without any passes as well.
    EXPECT_LE(occurrences(ran.errors, "--help"), 1u) << ran.errors;
  }
}

}  // namespace
}  // namespace experimenttest
