// ostrevan-experiment --slurm on a one-node cluster (tests/experiment/slurm_test.sh starts it
// and sets SLURM_CONF; without it every test is skipped): the same files as a local run; a task
// cancelled mid-run is submitted again and no finished run is lost or run twice; failing and
// hanging simulators are reported while the rest finish; Ctrl-C cancels the array, and the same
// command run again goes on from there.
#include <gtest/gtest.h>
#include <signal.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "experiment_plant.h"
#include "tools/demo_database.h"

namespace experimenttest {
namespace {

namespace fs = std::filesystem;

const std::string kPlant = OSTREVAN_BINARY_DIR "/simulator/plant";
const QString kExperiment = QStringLiteral(OSTREVAN_BINARY_DIR "/experiment/ostrevan-experiment");

// Trimming turns an answer without jobs into an empty string, which the callers test with
// isEmpty().
QString slurmOutput(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("squeue"), arguments);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Polled while the tasks are still working, so the folder may not exist yet. The error_code forms
// then end the loop with a count of 0 instead of throwing.
std::size_t runFiles(const std::string& out) {
  std::error_code error;
  std::size_t count = 0;
  for (fs::directory_iterator it(out + "/experiment-runs", error), end; !error && it != end;
       it.increment(error))
    count += it->path().extension() == ".run" ? 1 : 0;
  return count;
}

class Slurm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("SLURM_CONF")) GTEST_SKIP() << "no cluster: run through slurm_test.sh";
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    database_ = folder_ + "/demo.mdb";
    auto created = demo::CreateDemoDatabase(database_, false);
    ASSERT_TRUE(created.ok()) << created.status().message();
  }
  // Each line squeue prints is one job id, and the ids go to scancel as separate arguments. The
  // test fails even though the jobs are cleared away, because the experiment is expected to leave
  // none behind.
  void TearDown() override {
    // No job of a test outlives it.
    const QString left =
        slurmOutput({QStringLiteral("--noheader"), QStringLiteral("-o"), QStringLiteral("%A")});
    if (!left.isEmpty()) {
      QProcess::execute(QStringLiteral("scancel"), left.split(QLatin1Char('\n')));
      ADD_FAILURE() << "jobs were left: " << left.toStdString();
    }
  }
  std::vector<std::string> args(const std::string& out, const std::string& types,
                                int replications) const {
    return {"--database", database_, "--cell",         "4",
            "--types",    types,     "--replications", std::to_string(replications),
            "--parts",    "300",     "--seed",         "5",
            "--out",      out};
  }
  // Takes the vector by value, so the caller's arguments stay as they are and can be extended
  // differently for the local and the cluster run.
  static std::vector<std::string> with(std::vector<std::string> args,
                                       const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // A shell script that runs `body`, then the stand-in, then appends the run's folder name to
  // `finished.log`, once the stand-in has finished the run.
  std::string script(const std::string& name, const std::string& body) const {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n"
                        << body << "\n"
                        << kPlant << " --no-window \"$@\" || exit $?\n"
                        << "run=$(basename $(dirname $(dirname $(dirname \"$1\"))))\n"
                        << "echo \"$run\" >> " << folder_ << "/finished.log\n";
    // The stream above is a temporary that is closed at its semicolon, so the script is complete
    // on disk before it is made executable and started.
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // The experiment's files that a local run and a run through Slurm must both leave.
  static void expectSameResults(const std::string& a, const std::string& b) {
    for (const char* name :
         {"experiment.csv", "experiment.json", "experiment.html", "experiment-runs.tsv"}) {
      SCOPED_TRACE(name);
      // Two empty texts would compare equal, so the first file must hold something for the
      // comparison to mean anything.
      EXPECT_FALSE(fileText(a + "/" + name).empty());
      EXPECT_EQ(fileText(a + "/" + name), fileText(b + "/" + name));
    }
    EXPECT_FALSE(fs::exists(b + "/experiment-runs")) << "the run files are folded into the store";
  }
  // Counts how often each run name was logged; a run done twice shows up as 2, and without a log
  // the map is empty.
  std::map<std::string, int> finishedRuns() const {
    std::map<std::string, int> runs;
    std::ifstream in(folder_ + "/finished.log");
    for (std::string line; std::getline(in, line);) ++runs[line];
    return runs;
  }
  // Starts the experiment as a program of its own.
  static void start(QProcess& program, const std::vector<std::string>& args) {
    QStringList arguments;
    for (const std::string& a : args) arguments << QString::fromStdString(a);
    program.start(kExperiment, arguments);
    // A failed ASSERT returns from the function it stands in, which is why this one returns void
    // and takes the process as a parameter.
    ASSERT_TRUE(program.waitForStarted());
  }
  // Runs the experiment as a program of its own, as the Slurm tasks must (they start the same
  // program).
  static Ran runProgram(const std::vector<std::string>& args) {
    QProcess program;
    start(program, args);
    Ran ran;
    // Five minutes at most. After a kill the second wait lets the process end, so that its exit
    // status and output can be read.
    if (!program.waitForFinished(300000)) {
      program.kill();
      program.waitForFinished();
    }
    // A program that crashed or was killed has no exit code of its own; -1 keeps it from passing
    // for a success.
    ran.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    ran.out = program.readAllStandardOutput().toStdString();
    ran.errors = program.readAllStandardError().toStdString();
    return ran;
  }
  QTemporaryDir dir_;
  std::string folder_, database_;
};

TEST_F(Slurm, AnExperimentThroughSlurmLeavesTheFilesOfTheSameExperimentRunLocally) {
  const std::string local = folder_ + "/local", cluster = folder_ + "/cluster";
  ASSERT_EQ(runExperiment(args(local, "1-2", 4)).code, 0);
  // 40 runs do not divide evenly by 7, so at least one task has to take fewer than the others.
  const Ran ran = runProgram(with(args(cluster, "1-2", 4), {"--slurm", "--runs-per-task", "7"}));
  ASSERT_EQ(ran.code, 0) << ran.errors;
  // The cell makes four parts: 4 single parts and 6 pairs are 10 combinations, and 4 replications
  // of each make 40 runs.
  EXPECT_NE(ran.out.find("40 of 40 runs done"), std::string::npos) << ran.out;
  expectSameResults(local, cluster);
  // Nothing is left to do a second time.
  const Ran again = runProgram(with(args(cluster, "1-2", 4), {"--slurm"}));
  EXPECT_NE(again.out.find("0 of 0 runs done, 40 taken from earlier runs"), std::string::npos)
      << again.out;
}

TEST_F(Slurm, ATaskCancelledMidRunIsRunAgainAndNoFinishedRunIsLostOrRunTwice) {
  // The pause makes each run last at least 0.4 s, which leaves time to find a task that is still
  // running.
  const std::string program = script("slow.sh", "sleep 0.4");
  const std::string local = folder_ + "/local", cluster = folder_ + "/cluster";
  const auto experiment = [&](const std::string& out) {
    return with(args(out, "1", 4), {"--simulator", program});
  };
  ASSERT_EQ(runExperiment(experiment(local)).code, 0);
  // The local run used the same script and logged the same run names; left in place, they would
  // make every count below 2.
  fs::remove(folder_ + "/finished.log");

  QProcess submitter;
  start(submitter,
        with(experiment(cluster), {"--slurm", "--runs-per-task", "4", "--retries", "1"}));
  // Once a task has finished a run, cancel a task that is still running.
  QString task;
  for (int i = 0; i < 600 && task.isEmpty(); ++i) {
    QThread::msleep(50);
    // Cancelling before any run is stored would not show that finished runs survive.
    if (runFiles(cluster) == 0) continue;
    // Asks for running tasks only and keeps the first line. If none is running at this moment the
    // text is empty and the loop tries again.
    task = slurmOutput({QStringLiteral("--noheader"), QStringLiteral("-t"),
                        QStringLiteral("RUNNING"), QStringLiteral("-o"), QStringLiteral("%i")})
               .section(QLatin1Char('\n'), 0, 0);
  }
  ASSERT_FALSE(task.isEmpty()) << "no task was running";
  ASSERT_EQ(QProcess::execute(QStringLiteral("scancel"), {task}), 0);
  ASSERT_TRUE(submitter.waitForFinished(120000));
  const std::string said = submitter.readAllStandardError().toStdString();
  EXPECT_EQ(submitter.exitCode(), 0) << said;
  // The message must name the task by the same id that squeue printed.
  EXPECT_NE(said.find("Slurm task " + task.toStdString() + " ended CANCELLED"), std::string::npos)
      << said;
  EXPECT_NE(said.find("submitting them again"), std::string::npos) << said;
  expectSameResults(local, cluster);
  // A run cut off by the cancellation never reached its log line, so its repetition counts as the
  // first. A finished run that was started again would show 2.
  for (const auto& [run, times] : finishedRuns()) EXPECT_EQ(times, 1) << run;
  // 4 single-part combinations with 4 replications each; a lost run would make this smaller.
  EXPECT_EQ(finishedRuns().size(), 16u);
}

TEST_F(Slurm, FailingAndHangingSimulatorsAreReportedWithTheirReasonsWhileTheRestFinish) {
  // The first pattern fails every replication of part 5, the second hangs only replication 2 of
  // part 6, for far longer than the timeout of 2 s.
  const std::string program = script("failing.sh", R"(case "$1" in
  */runs/5-r*) echo "part 5 cannot be simulated" >&2; exit 3;;
  */runs/6-r2/*) sleep 60;;
esac)");
  const std::string local = folder_ + "/local", cluster = folder_ + "/cluster";
  const auto experiment = [&](const std::string& out) {
    return with(args(out, "1", 3), {"--simulator", program, "--run-timeout", "2"});
  };
  ASSERT_EQ(runExperiment(experiment(local)).code, 0);
  const Ran ran = runProgram(with(experiment(cluster), {"--slurm", "--runs-per-task", "2"}));
  // Failed runs alone do not make the program fail, since other combinations still have results.
  ASSERT_EQ(ran.code, 0) << ran.errors;
  const std::string csv = fileText(cluster + "/experiment.csv");
  EXPECT_NE(csv.find("the simulator ended with exit code 3 (it said: part 5 cannot be simulated)"
                     "; its folder is kept: runs/5-r1"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("the simulator did not finish within 2 s and was stopped; its folder is "
                     "kept: runs/6-r2"),
            std::string::npos)
      << csv;
  EXPECT_TRUE(fs::exists(cluster + "/runs/6-r2/Ostrevan/drive_c/files/partplantstate1.txt"));
  // The reasons name the kept folders relative to the output folder, so the files can be equal
  // although the two outputs lie in different places.
  expectSameResults(local, cluster);
}

TEST_F(Slurm, CtrlCCancelsTheArrayAndTheSameCommandAgainFinishesIt) {
  const std::string program = script("slow.sh", "sleep 0.3");
  const std::string local = folder_ + "/local", cluster = folder_ + "/cluster";
  const auto experiment = [&](const std::string& out) {
    return with(args(out, "1-2", 2), {"--simulator", program});
  };
  ASSERT_EQ(runExperiment(experiment(local)).code, 0);
  fs::remove(folder_ + "/finished.log");

  const std::vector<std::string> submit =
      with(experiment(cluster), {"--slurm", "--runs-per-task", "2"});
  QProcess submitter;
  start(submitter, submit);
  for (int i = 0; i < 600 && runFiles(cluster) == 0; ++i) QThread::msleep(50);
  ASSERT_GT(runFiles(cluster), 0u);
  ::kill(static_cast<pid_t>(submitter.processId()), SIGINT);
  ASSERT_TRUE(submitter.waitForFinished(120000));
  // 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by Ctrl-C.
  EXPECT_EQ(submitter.exitCode(), 130) << submitter.readAllStandardError().toStdString();
  // Asked right after the program has ended, so the jobs must be gone from the queue by then.
  EXPECT_TRUE(slurmOutput({QStringLiteral("--noheader")}).isEmpty()) << "the array is cancelled";
  const QJsonObject partial =
      QJsonDocument::fromJson(QByteArray::fromStdString(fileText(cluster + "/experiment.json")))
          .object();
  EXPECT_FALSE(partial["experiment"]["complete"].toBool());

  const Ran resumed = runProgram(submit);
  ASSERT_EQ(resumed.code, 0) << resumed.errors;
  EXPECT_NE(resumed.out.find("taken from earlier runs"), std::string::npos) << resumed.out;
  expectSameResults(local, cluster);
  // The log is kept across the interruption, so it holds the runs of both submissions; one that
  // finished before Ctrl-C and was repeated would count 2.
  for (const auto& [run, times] : finishedRuns()) EXPECT_EQ(times, 1) << run;
  // 10 combinations with 2 replications each.
  EXPECT_EQ(finishedRuns().size(), 20u);
}

}  // namespace
}  // namespace experimenttest
