// The command line of `plant`.
#include <gtest/gtest.h>

#include "simulator/run_arguments.h"

namespace simulator {
namespace {

TEST(PlantArguments, ReadsTheDesktopProgramsCommandLine) {
  auto run = parseRunArguments({"c:/files/", "2", "3", "100", "0.01", "0,02", "5E-02"});
  ASSERT_TRUE(run.ok()) << run.message();
  EXPECT_EQ(run.value().folder, "c:/files/");
  EXPECT_EQ(run.value().partTypes, 2);
  EXPECT_EQ(run.value().machines, 3);
  EXPECT_EQ(run.value().parts, 100);
  EXPECT_EQ(run.value().failureRates, (std::vector<double>{0.01, 0.02, 0.05}));
}

// What the desktop program may pass on although it makes no run, or a run with gaps: the run
// explains it, the command line is not refused for it.
TEST(PlantArguments, TakesNoPartsNoMachineAndEmptyRates) {
  auto none = parseRunArguments({"dir", "1", "0", "-5"});
  ASSERT_TRUE(none.ok()) << none.message();
  EXPECT_EQ(none.value().machines, 0);
  EXPECT_EQ(none.value().parts, -5);
  EXPECT_TRUE(none.value().failureRates.empty());

  auto gaps = parseRunArguments({"dir", "1", "4", "0", "", "0.1", "", "0"});
  ASSERT_TRUE(gaps.ok()) << gaps.message();
  EXPECT_EQ(gaps.value().parts, 0);
  EXPECT_EQ(gaps.value().failureRates, (std::vector<double>{0, 0.1, 0, 0}));
  EXPECT_EQ(gaps.value().machinesWithoutRate, (std::vector<int>{1, 3}));
}

TEST(PlantArguments, ReadsRatesInTheFormsALocaleGives) {
  const std::pair<const char*, double> cases[] = {
      {"0", 0}, {"0.05", 0.05},  {"0,05", 0.05},  {".5", 0.5},
      {"2", 2}, {"1E-05", 1e-5}, {"1.5e+2", 150},
  };
  for (const auto& [text, value] : cases) {
    auto rate = parseRate(text);
    ASSERT_TRUE(rate.ok()) << text << ": " << rate.message();
    EXPECT_DOUBLE_EQ(rate.value(), value) << text;
  }
}

TEST(PlantArguments, RefusesBadCommandLinesNamingTheArgument) {
  using Args = std::vector<std::string>;
  const std::pair<Args, const char*> cases[] = {
      {{"dir", "1", "1"}, "expected at least 4 arguments, got 3"},
      {{"dir", "1", "2", "10", "0.1"},
       "NMACHINES is 2, so NPARTS must be followed by 2 failure rates, one per machine; got 1"},
      {{"dir", "1", "1", "10", "0.1", "0.2"},
       "NMACHINES is 1, so NPARTS must be followed by 1 failure rate, one per machine; got 2"},
      {{"dir", "x", "1", "10", "0"},
       "argument 2 (NTYPES, the number of part types): \"x\" is not a whole number"},
      {{"dir", "0", "1", "10", "0"},
       "argument 2 (NTYPES, the number of part types): 0 is outside 1..1000"},
      {{"dir", "1", "31", "10"}, "31 is outside 0..30"},
      {{"dir", "1", "-1", "10"},
       "argument 3 (NMACHINES, the highest machine number): -1 is negative"},
      {{"dir", "1", "1", "-99999999999999999999", "0"}, "is too small"},
      {{"dir", "1", "1", "12.5", "0"},
       "argument 4 (NPARTS, the number of parts): \"12.5\" is not a whole number"},
      {{"dir", "1", "1", "99999999999999999999", "0"}, "is too large"},
      {{"dir", "1", "2", "10", "0.1", "abc"},
       "argument 6 (RATE2, the failure rate of machine 2): \"abc\" is not a number"},
      {{"dir", "1", "2", "10", "0.1", "-0.1"},
       "argument 6 (RATE2, the failure rate of machine 2): -0.1 is negative"},
      {{"dir", "1", "1", "10", "0.1.2"}, "\"0.1.2\" is not a number"},
      {{"dir", "1", "1", "10", "1e999"}, "\"1e999\" is too large"},
      {{"dir", "1", "1", "10", "nan"}, "\"nan\" is not a number"},
  };
  for (const auto& [args, expected] : cases) {
    auto run = parseRunArguments(args);
    ASSERT_FALSE(run.ok()) << expected;
    EXPECT_NE(run.message().find(expected), std::string::npos) << run.message();
  }
}

}  // namespace
}  // namespace simulator
