// Any run of an experiment, repeated alone by hand, gives the same figures: the road through the
// screens' code ("CREATE INPUTS FOR THIS COMBINATION" writing FINAL, "CREATE TEXT FILES" writing
// the input files, "RUN SIMULATION"'s command line with MACHINE's failure rates) and the
// stand-in `plant` started on those files with the run's seed in PLANT_SEED.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "base/paths.h"
#include "experiment_plant.h"
#include "plant_run/plant_run.h"
#include "tools/demo_database.h"
#include "values/plant_database.h"

namespace experimenttest {
namespace {

// Malformed or empty JSON comes back as an empty object, not an error, so a caller has to test
// something an empty object would fail, such as the number of combinations.
QJsonObject jsonFile(const QString& path) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(fileText(path.toStdString()))).object();
}

// The experiment runs once. Each combination is then rebuilt through plantrun: first its input
// files and arguments are compared with what the experiment recorded, then each of its runs is
// repeated under the recorded seed and its results compared.
TEST(PlantEquality, EveryRunEqualsPlantOnTheFilesTheScreensWriteWithItsSeed) {
  PlantDatabase db;
  ASSERT_TRUE(db.ok()) << db.error();
  // Neither runExperiment nor plantdb::open() below is given a path, so the demo plant has to be
  // in place here before either of them runs.
  auto demo = demo::CreateDemoDatabase(db.databasePath(), true);  // the program's own database
  ASSERT_TRUE(demo.ok()) << demo.status().message();
  QTemporaryDir dir;
  const QString out = dir.path() + QStringLiteral("/out");
  const Ran ran = runExperiment({"--cell", "4", "--types", "2", "--replications", "2", "--parts",
                                 "300", "--seed", "11", "--out", out.toStdString()});
  ASSERT_EQ(ran.code, 0) << ran.errors;
  const QJsonArray combinations =
      jsonFile(out + QStringLiteral("/experiment.json"))["combinations"].toArray();
  // Two types from four parts make 4 x 3 / 2 = 6 pairs. Stopping here also keeps an empty document
  // from passing through a loop that never turns.
  ASSERT_EQ(combinations.size(), 6);  // cell 4 makes parts 2, 5, 6 and 8

  // One folder serves all combinations and runs. The numbered input files and plantresults.json
  // are replaced in it on each pass, so they must be compared before the next pass begins.
  const QString files = paths::localPath(QString::fromLatin1(paths::kFilesDir));
  for (const QJsonValue& value : combinations) {
    const QJsonObject combination = value.toObject();
    const QString name = combination["name"].toString();
    SCOPED_TRACE(name.toStdString());
    // The order matters: the part at position k supplies the files numbered k.
    std::vector<int16_t> parts;
    for (const QJsonValue& p : combination["partTypes"].toArray())
      parts.push_back(static_cast<int16_t>(p.toInt()));

    // This db hides the PlantDatabase above. The first star of **db unwraps the result, the second
    // follows the handle inside it.
    auto db = plantdb::open();
    ASSERT_TRUE(db) << db.message().toStdString();
    // createInputs has to come first: createTextFiles receives nothing but the database, so the
    // chosen parts and cell reach it only through what is stored there.
    const Outcome<int> written = plantrun::createInputs(**db, parts, QStringLiteral("4"));
    ASSERT_TRUE(written) << written.message().toStdString();
    const Outcome<QStringList> textFiles = plantrun::createTextFiles(**db);
    ASSERT_TRUE(textFiles) << textFiles.message().toStdString();
    // File numbers start at 1, so a pair is checked on four files: partplantstate1,
    // partprocessplan1, partplantstate2 and partprocessplan2.
    for (std::size_t k = 1; k <= parts.size(); ++k) {
      for (const char* prefix : {"partplantstate", "partprocessplan"}) {
        const std::string file = prefix + std::to_string(k) + ".txt";
        EXPECT_EQ(fileText(files.toStdString() + "/" + file),
                  fileText(out.toStdString() + "/inputs/" + name.toStdString() + "/" + file))
            << file;
      }
    }
    // The 300 must match the --parts given to the experiment, or the argument lists would differ.
    const Outcome<simcommand::Command> command =
        plantrun::simulatorCommand(**db, QStringLiteral("300"));
    ASSERT_TRUE(command) << command.message().toStdString();
    QStringList listed;
    for (const QJsonValue& a : combination["plantArguments"].toArray()) listed << a.toString();
    // The first argument is left out of the comparison: the recorded command has the combination's
    // own inputs folder in that place, while this one names the screens' folder.
    EXPECT_EQ(listed, command->arguments.mid(1));

    for (const QJsonValue& runValue : combination["runs"].toArray()) {
      const QJsonObject run = runValue.toObject();
      QProcess plant;
      // setProcessEnvironment replaces the whole environment, so the seed is added to a copy of
      // the system's.
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      // The seed is above 2^53 in general: it is written as text, so no double rounds it.
      ASSERT_TRUE(run["seed"].isString());
      const QByteArray seed = run["seed"].toString().toLatin1();
      EXPECT_EQ(run["plantCommand"].toString(),
                QStringLiteral("PLANT_SEED=") + QString::fromLatin1(seed) +
                    QStringLiteral(" plant inputs/") + name + QStringLiteral("/ ") +
                    command->arguments.mid(1).join(QLatin1Char(' ')));
      environment.insert(QStringLiteral("PLANT_SEED"), QString::fromLatin1(seed));
      plant.setProcessEnvironment(environment);
      // Here the full argument list is passed, first argument included, so plant works on the
      // files just written.
      plant.start(QStringLiteral(OSTREVAN_BINARY_DIR "/simulator/plant"),
                  QStringList{QStringLiteral("--no-window")} + command->arguments);
      ASSERT_TRUE(plant.waitForFinished(60000));
      ASSERT_EQ(plant.exitCode(), 0) << plant.readAllStandardError().toStdString();
      const QJsonObject results = jsonFile(files + QStringLiteral("/plantresults.json"));
      // The seed is sought in the raw text because it is a bare number there, which a double could
      // round. The comma after it stops a longer seed with the same leading digits from matching,
      // and a results file left by another run with a different seed fails here too.
      EXPECT_TRUE(QByteArray::fromStdString(fileText(files.toStdString() + "/plantresults.json"))
                      .contains("\"seed\": " + seed + ","));
      // Doubles are compared exactly, with no tolerance: the same files, arguments and seed must
      // give the same figures.
      EXPECT_EQ(results["makespan"].toDouble(), run["makespan"].toDouble());
      EXPECT_EQ(results["throughput"].toDouble(), run["throughput"].toDouble());
      EXPECT_EQ(results["partsFinished"].toInteger(), run["parts"].toInteger());
      const QJsonArray types = results["partTypes"].toArray();
      // Entries are paired by position, and one missing from the JSON would read as 0, so the
      // sizes must agree first.
      ASSERT_EQ(types.size(), run["partTypes"].toArray().size());
      for (qsizetype k = 0; k < types.size(); ++k) {
        EXPECT_EQ(types[k]["meanFlowTime"].toDouble(),
                  run["partTypes"][k]["meanFlowTime"].toDouble())
            << k;
      }
      const QJsonArray used = results["machines"].toArray();
      ASSERT_EQ(used.size(), run["machines"].toArray().size());
      for (qsizetype m = 0; m < used.size(); ++m) {
        EXPECT_EQ(used[m]["utilisation"].toDouble(), run["machines"][m]["utilisation"].toDouble())
            << m;
        EXPECT_EQ(used[m]["breakdowns"].toInteger(), run["machines"][m]["breakdowns"].toInteger())
            << m;
        EXPECT_EQ(used[m]["repairTime"].toDouble(), run["machines"][m]["repairTime"].toDouble())
            << m;
      }
    }
  }
}

}  // namespace
}  // namespace experimenttest
