// Reading and checking the plant-state and process-plan files.
#include <gtest/gtest.h>

#include "simulator/input_files.h"
#include "simulator/number_line.h"
#include "simulator/plant_folder.h"

namespace simulator {
namespace {

std::string line(const std::string& numbers) { return numbers + "\r\n"; }

ValueOrFailure<PartType> read(const std::string& plantState, const std::string& processPlan,
                              int machines = 4) {
  return readPartType(line(plantState), "state.txt", line(processPlan), "plan.txt", machines);
}

// Steps as (state, machine, time), plan after plan.
using Route = std::vector<std::vector<std::tuple<int, int, double>>>;

Route routeOf(const PartType& type) {
  Route route;
  for (const Plan& plan : type.plans) {
    route.emplace_back();
    for (const Step& step : plan.steps)
      route.back().emplace_back(step.state, step.machine, step.time);
  }
  return route;
}

TEST(PlantInputFiles, ReadsTheWrittenFormsIntoPlans) {
  struct Case {
    const char* plantState;
    const char* processPlan;
    Route route;
  };
  const Case cases[] = {
      {"10,0,11,1,12,2,13,4,99,0",
       "10,11,5,11,12,7,12,13,3,13,99,10",
       {{{11, 1, 5}, {12, 2, 7}, {13, 3, 3}, {99, 0, 10}}}},
      {"10,0,11,1,12,4,13,2,14,4,99,0",
       "10,11,5,11,12,7,12,99,10,10,13,4,13,14,6,14,99,10",
       {{{11, 1, 5}, {12, 3, 7}, {99, 0, 10}}, {{13, 2, 4}, {14, 3, 6}, {99, 0, 10}}}},
      {"10,0,11,8,99,0", "10,11,8,11,99,10", {{{11, 4, 8}, {99, 0, 10}}}},
      // A zero-time step and an exit time other than 10 are accepted as they stand.
      {"10,0,11,1,99,0", "10,11,0,11,99,0", {{{11, 1, 0}, {99, 0, 0}}}},
  };
  for (const Case& c : cases) {
    auto type = read(c.plantState, c.processPlan);
    ASSERT_TRUE(type.ok()) << c.processPlan << ": " << type.message();
    EXPECT_EQ(routeOf(type.value()), c.route) << c.processPlan;
  }
}

TEST(PlantInputFiles, RefusesMalformedLinesNamingFileAndColumn) {
  struct Case {
    std::string content;  // the whole plant-state file
    const char* expected;
  };
  const Case cases[] = {
      {"10,0,11,1,99,0\n", "state.txt, column 15: the line ends with a bare line feed"},
      {"10,0,11,1,99,0", "state.txt: the line does not end with CR LF"},
      {"10,0,11,1,99,0\r\n\r\n", "state.txt, column 17: text after the end of the line"},
      {"10,0, 11,1,99,0\r\n", "state.txt, column 6: a space where a number should begin"},
      {"10,0,11 ,1,99,0\r\n", "state.txt, column 8: a space after a number"},
      {"10,0,+11,1,99,0\r\n", "state.txt, column 6: '+' where a number should begin"},
      {"10,0,011,1,99,0\r\n", "state.txt, column 6: a number with a leading zero"},
      {"10,0,,11,1,99,0\r\n", "state.txt, column 6: a number is missing"},
      {"10,0,11,1,99,0,\r\n", "state.txt, column 15: a comma at the end of the line"},
      {"10,0,11,40000,99,0\r\n", "state.txt, column 9: 40000 is outside -32768..32767"},
      {"10,0,11,-0,99,0\r\n", "state.txt, column 9: a negative zero"},
  };
  for (const Case& c : cases) {
    auto type = readPartType(c.content, "state.txt", line("10,11,5,11,99,10"), "plan.txt", 4);
    ASSERT_FALSE(type.ok()) << c.content;
    EXPECT_NE(type.message().find(c.expected), std::string::npos) << type.message();
  }
}

TEST(PlantInputFiles, RefusesPlantStatesThatBreakTheFormat) {
  struct Case {
    const char* plantState;
    const char* expected;
  };
  const Case cases[] = {
      {"10,0,11,1,99", "5 numbers; the file holds (state, machine mask) pairs"},
      {"10,0", "2 numbers"},
      {"10,0,12,1,99,0", "number 3 (column 6): state 12 where state 11 belongs"},
      {"10,0,11,1,13,2,99,0", "state 13 where state 12 belongs"},
      {"10,0,11,1,12,2", "state 12 where state 99 belongs"},
      {"10,1,11,1,99,0",
       "number 2 (column 4): state 10 uses no machine, so its mask must be 0, not 1"},
      {"10,0,11,1,99,4", "state 99 uses no machine"},
      {"10,0,11,6,99,0", "machine mask 6 of state 11 is not one machine"},
      {"10,0,11,0,99,0", "machine mask 0 of state 11 is not one machine"},
      {"10,0,11,-4,99,0", "machine mask -4 of state 11 is not one machine"},
      {"10,0,11,16,99,0", "machine mask 16 names machine 5, but the run has machines 1 to 4"},
  };
  for (const Case& c : cases) {
    auto type = read(c.plantState, "10,11,5,11,99,10");
    ASSERT_FALSE(type.ok()) << c.plantState;
    EXPECT_NE(type.message().find(c.expected), std::string::npos) << type.message();
    EXPECT_EQ(type.message().rfind("state.txt", 0), 0u) << type.message();
  }
}

TEST(PlantInputFiles, RefusesProcessPlansThatBreakTheFormat) {
  const char* plantState = "10,0,11,1,12,2,13,4,99,0";
  struct Case {
    const char* processPlan;
    const char* expected;
  };
  const Case cases[] = {
      {"", "no plan leads from state 10 to state 99"},
      {"10,11,5,11,99", "5 numbers; transitions come as (from state, to state, time) triples"},
      {"10,14,5,14,99,10",
       "number 2 (column 4): transition to unknown state 14 (state.txt lists states 10 to 13 and "
       "99)"},
      {"10,11,5,11,12,7,12,13,3,13,99,10,10,98,1",
       "number 14 (column 37): transition to unknown state 98"},
      {"10,11,5,9,99,10", "number 4 (column 9): transition from unknown state 9"},
      {"10,11,-5,11,99,10", "number 3 (column 7): negative time -5"},
      {"11,12,5,12,99,10", "number 1 (column 1): a plan must begin at state 10, not at state 11"},
      {"10,11,5,12,13,3,13,99,10",
       "number 4 (column 9): the plan has reached state 11 but this transition leaves state 12"},
      {"10,11,5,11,10,1", "a transition back into the entry state 10"},
      {"10,99,10,99,11,1", "a transition out of the exit state 99"},
      {"10,11,5,11,12,7,12,13,3,13,99,10,10,12,1,12,99,10",
       "number 14 (column 37): state 12 is entered by a second transition"},
      {"10,11,5,11,12,7,12,13,3",
       "plan.txt: the last plan ends at state 13 without a transition into state 99"},
      {"10,11,5,11,12,7,12,99,10", "plan.txt: state 13 of state.txt is on no plan"},
  };
  for (const Case& c : cases) {
    auto type = read(plantState, c.processPlan);
    ASSERT_FALSE(type.ok()) << c.processPlan;
    EXPECT_NE(type.message().find(c.expected), std::string::npos) << type.message();
    EXPECT_EQ(type.message().rfind("plan.txt", 0), 0u) << type.message();
  }
}

TEST(PlantInputFiles, ReadsPartTypesInTurnAndNamesAMissingFileByPath) {
  testing::PlantFolder folder;
  folder.writePartType(1, "10,0,11,1,99,0", "10,11,5,11,99,10");
  folder.writePartType(2, "10,0,11,2,99,0", "10,11,6,11,99,10");
  folder.write("partplantstate3.txt", "10,0,11,1,99,0\r\n");

  auto two = readPartTypes(folder.dir(), 2, 2);
  ASSERT_TRUE(two.ok()) << two.message();
  ASSERT_EQ(two.value().size(), 2u);
  EXPECT_EQ(two.value()[1].plans[0].steps[0].machine, 2);

  auto three = readPartTypes(folder.dir(), 3, 2);
  ASSERT_FALSE(three.ok());
  EXPECT_EQ(three.message(), folder.dir() + "partprocessplan3.txt: the file is missing");

  // A message about a file's content names it by its path too.
  auto narrow = readPartTypes(folder.dir(), 2, 1);
  ASSERT_FALSE(narrow.ok());
  EXPECT_EQ(narrow.message().rfind(folder.dir() + "partplantstate2.txt, number 4", 0), 0u)
      << narrow.message();
}

}  // namespace
}  // namespace simulator
