// The run store: figures read back exactly, damaged lines passed over, and one file content
// however the runs were added.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "experiment/run_store.h"
#include "experiment_plant.h"

namespace experiment {
namespace {

// Checks that RunStore turns a run's figures into one line of text and back without loss, refuses
// broken lines, and ends with the same bytes for the same runs. The figures come from sample(),
// where only the makespan varies, so each key can have a run of its own. The parsing tests need no
// disk; the last one writes two files in a temporary folder and compares them once both are
// compacted.
RunFigures sample(double makespan) {
  RunFigures f;
  f.parts = 1000;
  f.makespan = makespan;
  f.finished = {334, 333, 333};
  // 0.1 + 0.2 is held as 0.30000000000000004, so text with fewer than 17 significant digits would
  // read back as another double.
  f.totalFlowTime = {0.1 + 0.2, 1e-300, 123456.789012345};
  f.workingTime = {2838.6721883760012, 0, 1.0 / 3};
  f.repairTime = {17.25, 0, 0.1 + 0.7};
  f.breakdowns = {12, 0, 3};
  return f;
}

TEST(RunStore, ReadsBackEveryFigureExactly) {
  const RunFigures f = sample(2838.672188376001);
  std::string key;
  RunFigures back;
  ASSERT_TRUE(RunStore::parse(RunStore::line(std::string(32, 'a'), f), &key, &back));
  EXPECT_EQ(key, std::string(32, 'a'));
  EXPECT_EQ(back.parts, f.parts);
  EXPECT_EQ(back.makespan, f.makespan);
  EXPECT_EQ(back.finished, f.finished);
  EXPECT_EQ(back.totalFlowTime, f.totalFlowTime);
  EXPECT_EQ(back.workingTime, f.workingTime);
  EXPECT_EQ(back.repairTime, f.repairTime);
  EXPECT_EQ(back.breakdowns, f.breakdowns);
}

TEST(RunStore, PassesOverLinesCutShortOrDamaged) {
  const std::string whole = RunStore::line(std::string(32, 'b'), sample(5));
  std::string key;
  RunFigures back;
  for (const std::string& bad :
       {whole.substr(0, whole.size() - 3), whole.substr(0, 40), std::string(),
        "run1\t" + std::string(32, 'b') + "\t1000\tx\tend", "run9" + whole.substr(4)}) {
    EXPECT_FALSE(RunStore::parse(bad, &key, &back)) << bad;
  }
}

TEST(RunStore, AStoppedFileFinishedLaterEqualsOneWrittenInOneGo) {
  QTemporaryDir dir;
  const std::string once = dir.path().toStdString() + "/once.tsv";
  const std::string twice = dir.path().toStdString() + "/twice.tsv";
  {
    RunStore store(once);
    // The letter is also the makespan: 'c' gives 99, 'a' gives 97. The keys go in unsorted, and in
    // another order than in the second file.
    for (char c : {'c', 'a', 'b'}) ASSERT_TRUE(store.add(std::string(32, c), sample(c)));
    ASSERT_TRUE(store.compact());
  }
  {
    RunStore store(twice);
    ASSERT_TRUE(store.add(std::string(32, 'b'), sample('b')));
  }
  {
    // A line cut short at the end, as a stop in the middle of a write leaves it.
    std::ofstream cut(twice, std::ios::app | std::ios::binary);
    cut << RunStore::line(std::string(32, 'a'), sample('a')).substr(0, 50);
  }
  RunStore store(twice);
  ASSERT_TRUE(store.load());
  EXPECT_EQ(store.size(), 1u);
  for (char c : {'a', 'c', 'b'}) {
    if (!store.find(std::string(32, c))) {
      ASSERT_TRUE(store.add(std::string(32, c), sample(c)));
    }
  }
  // Read by a fresh store before compacting, to show that lines added after the cut one are
  // readable from the file itself.
  RunStore reread(twice);
  ASSERT_TRUE(reread.load());
  EXPECT_EQ(reread.size(), 3u);
  ASSERT_TRUE(store.compact());
  EXPECT_EQ(experimenttest::fileText(twice), experimenttest::fileText(once));
}

}  // namespace
}  // namespace experiment
