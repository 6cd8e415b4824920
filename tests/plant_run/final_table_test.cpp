// Collecting the part types of the run table, and refusing a run table that breaks its rules
// before anything is written.
#include "plant_run/final_table.h"

#include <gtest/gtest.h>

namespace {

using finaltable::Record;
using finaltable::Step;
using finaltable::WholeField;

// Fills the three fields with present, in-range numbers. Cases that need an empty or unreadable
// field build the Record by hand instead.
Record rec(int16_t processPlanId, int16_t machine, int16_t time) {
  return Record{WholeField::of(processPlanId), WholeField::of(machine), WholeField::of(time)};
}

// The hundreds of the id choose the part type: 101 and 102 go to index 1, 301 to index 3. No
// record has index 2, yet the result must hold an entry for it, so that position i always carries
// index i + 1.
TEST(FinalTable, SplitsByHundredsAndFillsMissingIndexes) {
  const auto collection = finaltable::collectPartTypes(
      {rec(101, 1, 5), rec(102, 10, 7), rec(301, 3, -2), rec(301, 3, 32767)});
  // ASSERT rather than EXPECT, because the lines below dereference the collection.
  ASSERT_TRUE(collection.ok()) << collection.message().toStdString();
  ASSERT_EQ(collection->size(), 3u);
  EXPECT_EQ((*collection)[0].index, 1);
  // A step is machine mask, time and plan number. The mask is 2 to the power machine - 1, so
  // machine 1 gives 1 and machine 10 gives 512; ids 101 and 102 give the plans 1 and 2.
  EXPECT_EQ((*collection)[0].steps, (std::vector<Step>{{1, 5, 1}, {512, 7, 2}}));
  EXPECT_EQ((*collection)[1].index, 2);
  EXPECT_TRUE((*collection)[1].steps.empty());
  // Two records that agree in id and machine stay two steps, and a negative time or the largest
  // 16-bit time passes through unchanged.
  EXPECT_EQ((*collection)[2].steps, (std::vector<Step>{{4, -2, 1}, {4, 32767, 1}}));
}

TEST(FinalTable, TenStepsAndTenPartTypesAreTheLimits) {
  std::vector<Record> records;
  // Machines 1 to 10 fill part type 1 exactly to its step limit.
  for (int i = 0; i < 10; ++i) records.push_back(rec(101, static_cast<int16_t>(i + 1), 1));
  // The hundreds of 1000 are 10, the highest index allowed. Indexes 2 to 9 have no records and are
  // filled in, which makes the size 10.
  records.push_back(rec(1000, 1, 1));
  const auto collection = finaltable::collectPartTypes(records);
  ASSERT_TRUE(collection.ok()) << collection.message().toStdString();
  EXPECT_EQ(collection->size(), 10u);
  EXPECT_EQ((*collection)[0].steps.size(), 10u);
}

TEST(FinalTable, RefusesARunTableThatBreaksItsRules) {
  const auto notANumber = WholeField::fromText(QStringLiteral("abc"));
  // This text is a number but lies above 32767, so it must get the range message and not the "not
  // a number" one.
  const auto tooLarge = WholeField::fromText(QStringLiteral("40000"));
  // Eleven steps of part type 2 behind one record of part type 1 keep the two counts in the
  // message apart: the refused record is number 12 of the table but step 11 of its part type.
  std::vector<Record> elevenSteps(11, rec(201, 2, 3));
  elevenSteps.insert(elevenSteps.begin(), rec(101, 1, 1));

  // Records are counted from 1 across the whole table. The hundreds are rounded down, not towards
  // zero: -101 gives -2, where plain C++ division would give -1.
  const struct {
    const char* name;
    std::vector<Record> records;
    const char* refusal;
  } cases[] = {
      {"hundreds below 1",
       {rec(99, 1, 5)},
       "Record 1 of the run table FINAL has PROCESS_PLAN_ID 99, whose hundreds (0) are not a part "
       "type "
       "index from 1 to 10."},
      {"negative id",
       {rec(101, 1, 5), rec(-101, 1, 5)},
       "Record 2 of the run table FINAL has PROCESS_PLAN_ID -101, whose hundreds (-2) are not a "
       "part type "
       "index from 1 to 10."},
      {"hundreds above 10",
       {rec(1101, 1, 5)},
       "Record 1 of the run table FINAL has PROCESS_PLAN_ID 1101, whose hundreds (11) are not a "
       "part type "
       "index from 1 to 10."},
      {"hundreds going down",
       {rec(101, 1, 5), rec(301, 1, 5), rec(201, 1, 5)},
       "Record 3 of the run table FINAL has PROCESS_PLAN_ID 201, of part type 2, after records of "
       "part "
       "type 3: the records of each part type must stand together, part types in ascending order."},
      {"empty id",
       {rec(101, 1, 5), Record{WholeField::empty(), WholeField::of(1), WholeField::of(5)}},
       "Record 2 of the run table FINAL has no PROCESS_PLAN_ID."},
      {"empty machine",
       {Record{WholeField::of(101), WholeField::empty(), WholeField::of(5)}},
       "Record 1 of the run table FINAL has no MACHINE_ID."},
      {"empty time",
       {Record{WholeField::of(101), WholeField::of(1), WholeField::empty()}},
       "Record 1 of the run table FINAL has no MACHINE_TIME."},
      {"time not a number",
       {Record{WholeField::of(101), WholeField::of(1), notANumber}},
       "Record 1 of the run table FINAL has MACHINE_TIME \"abc\", which is not a number."},
      {"machine out of range",
       {Record{WholeField::of(101), tooLarge, WholeField::of(1)}},
       "Record 1 of the run table FINAL has MACHINE_ID 40000, which is outside the whole numbers "
       "-32768 "
       "to 32767."},
      {"machine 0",
       {rec(101, 0, 5)},
       "Record 1 of the run table FINAL has MACHINE_ID 0; the machines of a run are numbered 1 to "
       "10."},
      {"machine 11",
       {rec(101, 11, 5)},
       "Record 1 of the run table FINAL has MACHINE_ID 11; the machines of a run are numbered 1 to "
       "10."},
      {"eleven steps", elevenSteps,
       "Record 12 of the run table FINAL is step 11 of part type 2; a part type has at most 10 "
       "steps."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto collection = finaltable::collectPartTypes(c.records);
    EXPECT_FALSE(collection.ok());
    // The whole message is compared, so a change of wording in the collector has to be made here
    // too.
    EXPECT_EQ(collection.message().toStdString(), c.refusal);
  }
}

// The second record is refused for its machine 12. The third would be valid alone, but add must go
// on returning false after a refusal.
TEST(FinalTable, CollectorStopsTakingRecordsOnceRefused) {
  finaltable::Collector collector;
  EXPECT_TRUE(collector.add(rec(101, 1, 5)));
  EXPECT_FALSE(collector.add(rec(101, 12, 5)));
  EXPECT_FALSE(collector.add(rec(101, 1, 5)));
  // finish is called on an rvalue, so the collector counts as used up from here on.
  const auto collection = std::move(collector).finish();
  // The message must still name the record that was refused first, not the later one that was
  // turned away. The space after the 2 keeps a number such as 20 from matching.
  EXPECT_NE(collection.message().indexOf(QStringLiteral("Record 2 ")), -1);
}

}  // namespace
