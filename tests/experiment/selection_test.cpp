// Selecting the best with the sequential procedure: on a synthetic model with known means it
// selects the best at least as often as it promises and with fewer runs than a fixed design;
// runs without randomness, failed combinations, a stop and a measure where lower is better; and
// through the program on a cell whose figures are known without breakdowns.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "experiment/selection.h"
#include "experiment_plant.h"

namespace experimenttest {
namespace {

using experiment::selectBest;
using experiment::SelectionRuns;
using experiment::SelectionSettings;

TEST(Selection, TheConstantIsKimAndNelsonsForTenCombinationsAndAFirstStageOfTen) {
  // η = ((2 × 0.05 / 9)^(-2/9) - 1) / 2 = 0.85908, h² = 2 η (n0 - 1), worked out by hand.
  EXPECT_NEAR(experiment::knConstant(10, 10, 0.95), 15.4635, 1e-3);
}

// Ten combinations, one better than the rest by exactly the indifference (the hardest case for
// a correct selection), the best placed neither first nor last. Replication j adds the same
// draw to every combination (common random numbers), and each run adds its own noise.
TEST(Selection, SelectsTheBestInAtLeast95PercentOf200RepetitionsWithFewerRunsThanAFixedDesign) {
  constexpr std::size_t kCombinations = 10;
  constexpr std::size_t kBest = 6;
  constexpr double kDelta = 0.5;
  SelectionSettings how;
  how.firstStage = 10;
  how.indifference = kDelta;
  how.confidence = 0.95;
  int correct = 0;
  std::size_t runs = 0, fixed = 0;
  for (int repetition = 0; repetition < 200; ++repetition) {
    std::mt19937_64 random(1000 + repetition);
    std::normal_distribution<double> normal(0, 1);
    std::vector<double> common;  // by replication
    const auto sample = [&](const SelectionRuns& wanted) {
      std::vector<double> values;
      for (const auto& [c, i] : wanted) {
        while (common.size() < static_cast<std::size_t>(i)) common.push_back(3 * normal(random));
        const double mean = c == kBest ? kDelta : 0;
        values.push_back(mean + common[static_cast<std::size_t>(i) - 1] + normal(random));
      }
      return values;
    };
    const auto summary = selectBest(kCombinations, how, sample);
    ASSERT_TRUE(summary.selected);
    correct += *summary.selected == kBest ? 1 : 0;
    runs += summary.runs;
    fixed += summary.fixedDesignRuns;
    std::size_t counted = 0;
    for (int r : summary.replications) counted += static_cast<std::size_t>(r);
    EXPECT_EQ(counted, summary.runs);
  }
  EXPECT_GE(correct, 190) << "of 200";
  EXPECT_LT(runs, fixed);
  std::printf("selected the best %d times of 200; %zu runs against %zu for the fixed design\n",
              correct, runs, fixed);
}

TEST(Selection, EdgeCases) {
  const auto fixedMeans = [](std::vector<double> means) {
    return [means](const SelectionRuns& wanted) {
      std::vector<double> values;
      for (const auto& [c, i] : wanted) values.push_back(means[c]);
      return values;
    };
  };
  SelectionSettings how;
  how.firstStage = 4;
  how.indifference = 0.1;
  {
    SCOPED_TRACE("without randomness the first stage decides");
    const auto s = selectBest(3, how, fixedMeans({1.0, 3.0, 2.0}));
    EXPECT_EQ(s.selected, 1u);
    EXPECT_EQ(s.runs, 12u);
    EXPECT_EQ(s.fixedDesignRuns, 12u);
  }
  {
    SCOPED_TRACE("equal figures end at once with the first of them");
    const auto s = selectBest(3, how, fixedMeans({2.0, 2.0, 2.0}));
    EXPECT_EQ(s.selected, 0u);
    EXPECT_EQ(s.runs, 12u);
  }
  {
    SCOPED_TRACE("a failed combination leaves the contest, even with the best figures");
    const auto s = selectBest(3, how, [](const SelectionRuns& wanted) {
      std::vector<double> values;
      for (const auto& [c, i] : wanted) values.push_back(c == 1 ? std::nan("") : double(c));
      return values;
    });
    EXPECT_EQ(s.selected, 2u);
  }
  {
    SCOPED_TRACE("lower is better");
    SelectionSettings lower = how;
    lower.higherIsBetter = false;
    EXPECT_EQ(selectBest(3, lower, fixedMeans({2.0, 1.0, 3.0})).selected, 1u);
  }
  {
    SCOPED_TRACE("a stop during the first stage selects nothing");
    const auto s = selectBest(3, how, [](const SelectionRuns& wanted) {
      return std::vector<double>(wanted.size() / 2, 1.0);
    });
    EXPECT_TRUE(s.stopped);
    EXPECT_FALSE(s.selected);
    EXPECT_EQ(s.runs, 6u);
  }
}

// The hand-checked cell of experiment_program_test, without breakdowns: the throughput of a
// combination is fixed by its part types, so the first stage decides, and spends what a fixed
// design of 3 replications spends; 1-2 is best (parts 1 and 2 on machines of their own).
TEST(Selection, ThroughTheProgramOnACellWithKnownFigures) {
  PlantDatabase db;
  ASSERT_TRUE(db.ok()) << db.error();
  addPlant(db, std::vector<double>(10, 0.0), {{1, {8, 9, 10}}},
           {{1, {{{8, 2}}}}, {2, {{{9, 3}}}}, {3, {{{10, 5}}}}});
  QTemporaryDir dir;
  const std::string out = dir.path().toStdString() + "/out";
  const Ran ran = runExperiment({"--cell", "1", "--types", "1-2", "--replications", "3", "--parts",
                                 "100", "--out", out, "--select-best", "--indifference", "0.01"});
  ASSERT_EQ(ran.code, 0) << ran.errors;
  EXPECT_NE(ran.out.find("selected: 1-2; 18 runs spent, a fixed design 18 (0 % saved)"),
            std::string::npos)
      << ran.out;
  const std::string json = fileText(out + "/experiment.json");
  EXPECT_NE(json.find("\"selection\": {\"procedure\": \"KN\", \"indifference\": 0.01, "
                      "\"confidence\": 0.95, \"firstStage\": 3, \"selected\": \"1-2\""),
            std::string::npos)
      << json;
  EXPECT_NE(fileText(out + "/experiment.html").find("Selected by the sequential procedure KN"),
            std::string::npos);
  // The runs are in the store: the same selection again runs nothing.
  const Ran again =
      runExperiment({"--cell", "1", "--types", "1-2", "--replications", "3", "--parts", "100",
                     "--out", out, "--select-best", "--indifference", "0.01"});
  ASSERT_EQ(again.code, 0) << again.errors;
  EXPECT_EQ(fileText(out + "/experiment.json"), json);
}

}  // namespace
}  // namespace experimenttest
