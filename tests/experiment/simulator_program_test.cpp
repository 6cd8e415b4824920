// ostrevan-experiment --simulator: every run started as a program in a folder of its own. The
// stand-in started per run gives the figures of the model in-process; runs that fail (exit code,
// timeout, unreadable results) are reported with their reasons and folders while the others
// finish; --retries starts a failed run again.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "experiment_plant.h"
#include "tools/demo_database.h"

namespace experimenttest {
namespace {

namespace fs = std::filesystem;

const std::string kPlant = OSTREVAN_BINARY_DIR "/simulator/plant";

class SimulatorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    database_ = folder_ + "/demo.mdb";
    auto created = demo::CreateDemoDatabase(database_, false);
    ASSERT_TRUE(created.ok()) << created.status().message();
  }
  // Cell 4 makes parts 2, 5, 6 and 8; the demo's machines break down, so seeds matter.
  std::vector<std::string> args(const std::string& out, const std::string& types,
                                int replications) const {
    return {"--database", database_, "--cell",         "4",
            "--types",    types,     "--replications", std::to_string(replications),
            "--parts",    "300",     "--seed",         "3",
            "--out",      out};
  }
  // A shell script in the test's folder that runs `body` and then the stand-in.
  std::string script(const std::string& name, const std::string& body) const {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\nexec " << kPlant << " --no-window \"$@\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  static std::vector<std::string> with(std::vector<std::string> args,
                                       const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  QTemporaryDir dir_;
  std::string folder_, database_;
};

TEST_F(SimulatorProgram, TheStandInStartedPerRunGivesTheFiguresOfTheModelInProcess) {
  const std::string inProcess = folder_ + "/in-process";
  ASSERT_EQ(runExperiment(args(inProcess, "1-2", 3)).code, 0);
  const std::string csv = fileText(inProcess + "/experiment.csv");
  // The stand-in itself ("clear" beside it is started first), and the example wrapper around it.
  ::setenv("SIMULATOR", kPlant.c_str(), 1);
  for (const std::string& program :
       {kPlant, std::string(OSTREVAN_SOURCE_DIR "/examples/simulator-wrapper.sh")}) {
    SCOPED_TRACE(program);
    const std::string out = folder_ + "/" + fs::path(program).filename().string();
    const Ran ran = runExperiment(with(args(out, "1-2", 3), {"--simulator", program}));
    ASSERT_EQ(ran.code, 0) << ran.errors;
    EXPECT_EQ(fileText(out + "/experiment.csv"), csv);
    EXPECT_FALSE(fs::exists(out + "/runs")) << "a run that worked leaves nothing behind";
    // Keys name the simulator: the in-process runs stored beside them are not taken for them.
    const Ran again = runExperiment(with(args(out, "1-2", 3), {"--simulator", program}));
    EXPECT_NE(again.out.find("0 of 0 runs done, 30 taken from earlier runs"), std::string::npos)
        << again.out;
  }
  ::unsetenv("SIMULATOR");
}

TEST_F(SimulatorProgram, FailedRunsAreReportedWithTheirReasonsAndFoldersWhileTheOthersFinish) {
  // The run's folder names the combination and the replication.
  const std::string program = script("failing.sh", R"(case "$1" in
  */runs/5-r*) echo "part 5 cannot be simulated" >&2; exit 3;;
  */runs/6-r1/*) sleep 60;;
  */runs/8-r2/*) echo '{"partsFinished": 1}' > "$1/plantresults.json"; exit 0;;
  */runs/2-r3/*) exit 0;;
esac)");
  const std::string out = folder_ + "/out";
  const auto start = std::chrono::steady_clock::now();
  const Ran ran = runExperiment(
      with(args(out, "1", 3), {"--simulator", program, "--run-timeout", "1", "--jobs", "4"}));
  ASSERT_EQ(ran.code, 0) << ran.errors;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
      << "the hanging run was not stopped";
  const std::string csv = fileText(out + "/experiment.csv");
  const struct {
    std::string folder, reason;
  } failures[] = {
      {"runs/5-r1", "the simulator ended with exit code 3 (it said: part 5 cannot be simulated)"},
      {"runs/6-r1", "the simulator did not finish within 1 s and was stopped"},
      {"runs/8-r2",
       "the simulator's plantresults.json cannot be read: makespan is missing or not a time"},
      {"runs/2-r3", "the simulator left no plantresults.json"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.folder);
    EXPECT_NE(csv.find(f.reason), std::string::npos) << csv;
    EXPECT_NE(csv.find("its folder is kept: " + f.folder), std::string::npos) << csv;
    EXPECT_EQ(fileText(out + "/" + f.folder + "/Ostrevan/drive_c/files/partplantstate1.txt"),
              fileText(out + "/inputs/" + f.folder.substr(5, 1) + "/partplantstate1.txt"));
  }
  EXPECT_TRUE(fs::exists(out + "/runs/5-r3")) << "every run of 5 fails";
  EXPECT_FALSE(fs::exists(out + "/runs/6-r2")) << "the other runs of 6 worked";
  // Runs per combination as ranked: 2, 6 and 8 keep the runs that worked, 5 has none.
  for (const char* row : {",2,2,1,", ",6,2,1,", ",8,2,1,", ",5,0,3,"})
    EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
}

TEST_F(SimulatorProgram, RetriesStartAFailedRunAgainInAFreshFolder) {
  // Fails on the first start of each run, counted in a file beside the script.
  const std::string counts = folder_ + "/starts";
  fs::create_directory(counts);
  const std::string program = script("flaky.sh",
                                     "run=$(basename $(dirname $(dirname $(dirname \"$1\"))))\n"
                                     "if [ ! -e " +
                                         counts +
                                         "/$run ]; then\n"
                                         "  touch " +
                                         counts +
                                         "/$run \"$1/left-over\"; exit 1\nfi\n"
                                         "test ! -e \"$1/left-over\" || exit 9");
  const std::string without = folder_ + "/without", retried = folder_ + "/retried";
  const Ran first = runExperiment(with(args(without, "1", 2), {"--simulator", program}));
  // Every run failed, so no combination could be simulated.
  ASSERT_EQ(first.code, 1) << first.errors;
  EXPECT_NE(fileText(without + "/experiment.csv").find("exit code 1"), std::string::npos);

  fs::remove_all(counts);
  fs::create_directory(counts);
  const Ran ran =
      runExperiment(with(args(retried, "1", 2), {"--simulator", program, "--retries", "1"}));
  ASSERT_EQ(ran.code, 0) << ran.errors;
  const std::string csv = fileText(retried + "/experiment.csv");
  EXPECT_EQ(csv.find("exit code"), std::string::npos) << csv;
  EXPECT_FALSE(fs::exists(retried + "/runs"));
  EXPECT_EQ(std::distance(fs::directory_iterator(counts), fs::directory_iterator()), 8);
}

// Whether a process runs: it has ended when it is gone or only waits to be reaped (a zombie),
// which an orphan does until the system's first process gets to it.
bool running(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = stat.rfind(')');
    if (stat.empty() || name == std::string::npos || stat.substr(name + 2, 1) == "Z") return false;
    QThread::msleep(10);  // the kill may not have landed yet
  }
  return true;
}

TEST_F(SimulatorProgram, CtrlCEndsTheProgramsUnderWayAndWhatTheyStarted) {
  // Each run starts a child that would outlive a kill of the script alone.
  const std::string pids = folder_ + "/pids";
  const std::string program =
      script("sleeping.sh", "sleep 60 &\necho $! >> " + pids + "\nwait");
  QStringList arguments;
  for (const std::string& a : with(args(folder_ + "/out", "1", 1), {"--simulator", program}))
    arguments << QString::fromStdString(a);
  QProcess experiment;
  experiment.start(QStringLiteral(OSTREVAN_BINARY_DIR "/experiment/ostrevan-experiment"),
                   arguments);
  ASSERT_TRUE(experiment.waitForStarted());
  // Every run of the four combinations has started its child.
  const auto startedCount = [&] {
    const std::string text = fileText(pids);
    return std::count(text.begin(), text.end(), '\n');
  };
  for (int i = 0; i < 400 && startedCount() < 4; ++i) QThread::msleep(10);
  ::kill(static_cast<pid_t>(experiment.processId()), SIGINT);
  ASSERT_TRUE(experiment.waitForFinished(20000)) << "the programs under way were not ended";
  EXPECT_EQ(experiment.exitCode(), 130);
  std::istringstream started(fileText(pids));
  int count = 0;
  for (pid_t pid = 0; started >> pid; ++count) EXPECT_FALSE(running(pid)) << pid << " lives on";
  EXPECT_EQ(count, 4);
}

}  // namespace
}  // namespace experimenttest
