// The numbers packed into PROCESS_PLAN_ID and the machine mask.
#include <gtest/gtest.h>

#include "schema/key_encoding.h"

namespace {

TEST(KeyEncoding, HundredsAndPlanNumber) {
  struct Case {
    int16_t id, hundreds, plan;
  } const cases[] = {{302, 3, 2}, {305, 3, 5}, {700, 7, 0},     {799, 7, 99},
                     {99, 0, 99}, {0, 0, 0},   {32767, 327, 67}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(keys::hundreds(c.id), c.hundreds);
    EXPECT_EQ(keys::planNumber(c.id), c.plan);
  }
}

TEST(KeyEncoding, RunTableKeyKeepsThePlanUnderTheCombinationIndex) {
  // Part 3, plan 2, copied for the second part type of a combination.
  EXPECT_EQ(keys::runTableKey(2, 302), 202);
  EXPECT_EQ(keys::runTableKey(10, 799), 1099);
  EXPECT_EQ(keys::runTableKey(1, 1200), 100);
}

TEST(KeyEncoding, MachineMask) {
  EXPECT_EQ(keys::machineMask(1), 1);
  EXPECT_EQ(keys::machineMask(4), 8);
  EXPECT_EQ(keys::machineMask(10), 512);
  EXPECT_EQ(keys::machineMask(15), 16384);
  EXPECT_EQ(keys::machineMask(0), 0);
  EXPECT_EQ(keys::machineMask(16), 0);
  EXPECT_EQ(keys::machineMask(-1), 0);
}

}  // namespace
