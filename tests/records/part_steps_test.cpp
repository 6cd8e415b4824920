// The part screen's UI-free pieces: which stored steps belong to the part ID shown, and the
// taking of entered steps.
#include <gtest/gtest.h>

#include <optional>

#include "records/pending_steps.h"
#include "records/step_list.h"
#include "support/memory_cursor.h"

using jet::ColumnType;
using jet::Value;

namespace {

// Builds the step table in memory with PART_ID as a number, so a search by part text has to turn
// the stored number into text first. Each row must give its values in this column order.
MemoryCursor stepTable(std::vector<std::vector<Value>> rows) {
  return MemoryCursor("PROCESS_PLAN_STEP",
                      {{"PROCESS_PLAN_ID", ColumnType::kInteger},
                       {"OPERATION_NO", ColumnType::kInteger},
                       {"MACHINE_ID", ColumnType::kInteger},
                       {"MACHINE_TIME", ColumnType::kInteger},
                       {"PART_ID", ColumnType::kInteger}},
                      std::move(rows));
}

// The part is passed as a Value, not an int, so that a row can also hold a null or a text part ID.
std::vector<Value> step(int plan, int op, int machine, int time, Value part) {
  return {Value::Int(plan), Value::Int(op), Value::Int(machine), Value::Int(time), part};
}

TEST(StepList, ListsTheStepsOfThePartInTableOrderOnly) {
  // Part 1's rows stand apart with part 12 between them: a match on the leading "1" would wrongly
  // take 1201 as well, and a search that stopped at the first hit would miss 102.
  MemoryCursor steps = stepTable({
      step(101, 1, 3, 25, Value::Int(1)),
      step(1201, 1, 4, 10, Value::Int(12)),
      step(701, 1, 3, 25, Value::Int(7)),
      step(102, 2, 5, 40, Value::Int(1)),
      step(9901, 1, 1, 1, Value::Null()),
  });
  StepRows one;
  ASSERT_TRUE(findStepsOfPart(steps, QStringLiteral("1"), &one).ok());
  EXPECT_EQ(one.processPlanIds, QStringList({"101", "102"}));
  EXPECT_EQ(one.operations, QStringList({"1", "2"}));
  EXPECT_EQ(one.machines, QStringList({"3", "5"}));
  EXPECT_EQ(one.machineTimes, QStringList({"25", "40"}));

  StepRows twelve;
  // The cursor has already been read for part 1, so this search finds 1201 in the second row only
  // if reading starts again from the top.
  ASSERT_TRUE(findStepsOfPart(steps, QStringLiteral("12"), &twelve).ok());
  EXPECT_EQ(twelve.processPlanIds, QStringList({"1201"}));

  // The stored 7 reads as "7", so "07" finds nothing, and " 1" is not trimmed to match part 1. The
  // empty text must not pick up step 9901, whose part is null.
  for (const char* none : {"07", "", " 1", "x"}) {
    StepRows rows;
    ASSERT_TRUE(findStepsOfPart(steps, QString::fromLatin1(none), &rows).ok());
    EXPECT_EQ(rows.size(), 0) << "\"" << none << "\"";
  }
}

TEST(StepList, AStepMissingAListedValueKeepsTheRowsAligned) {
  // The null operation has to be listed as an empty text. If it were skipped, "2" would move up to
  // index 0 and stand beside machine 3 of the other step.
  MemoryCursor steps = stepTable({
      {Value::Int(701), Value::Null(), Value::Int(3), Value::Int(25), Value::Int(7)},
      step(702, 2, 5, 40, Value::Int(7)),
  });
  StepRows rows;
  ASSERT_TRUE(findStepsOfPart(steps, QStringLiteral("7"), &rows).ok());
  EXPECT_EQ(rows.operations, QStringList({"", "2"}));
  EXPECT_EQ(rows.machines, QStringList({"3", "5"}));
}

TEST(StepList, PartIdStoredAsTextIsComparedAsText) {
  // The column names are in lower case here, so they must be found whatever their case.
  MemoryCursor steps(
      "PROCESS_PLAN_STEP",
      {{"process_plan_id", ColumnType::kInteger},
       {"operation_no", ColumnType::kInteger},
       {"machine_id", ColumnType::kInteger},
       {"machine_time", ColumnType::kInteger},
       {"part_id", ColumnType::kText}},
      {step(701, 1, 3, 25, Value::Text("7")), step(701, 2, 5, 40, Value::Text("07"))});
  StepRows rows;
  ASSERT_TRUE(findStepsOfPart(steps, QStringLiteral("07"), &rows).ok());
  EXPECT_EQ(rows.operations, QStringList({"2"}));
}

TEST(StepList, AnUnreadablePageIsReportedWithWhatWasFoundBefore) {
  MemoryCursor steps =
      stepTable({step(701, 1, 3, 25, Value::Int(7)), step(701, 2, 5, 40, Value::Int(7))});
  // Rows count from 0: the first step is read and kept, and the failure comes at the second.
  steps.failAt(1);
  StepRows rows;
  const jet::Status status = findStepsOfPart(steps, QStringLiteral("7"), &rows);
  EXPECT_EQ(status.code(), jet::ErrorCode::kCorrupt);
  EXPECT_EQ(rows.processPlanIds, QStringList({"701"}));
}

TEST(PendingSteps, TakesConvertedNumbers) {
  PendingSteps pending;
  // Spaces around a number are ignored, and halves round to the even neighbour: 2.5 becomes 2,
  // while 3.5 becomes 4.
  EXPECT_TRUE(pending.add({"701", "1", " 5", "2.5"}).ok());
  EXPECT_TRUE(pending.add({"701", "2", "5 ", "3.5"}).ok());
  ASSERT_EQ(pending.count(), 2);
  EXPECT_EQ(pending.steps()[0], (Step{701, 1, 5, 2}));
  EXPECT_EQ(pending.steps()[1], (Step{701, 2, 5, 4}));
}

TEST(PendingSteps, ABoxThatIsNoWholeNumberRefusesTheStepAndIsNamed) {
  struct Case {
    StepTexts texts;
    const char* named;
  };
  // Besides empty, blank and non-numeric texts, numbers outside the signed 16-bit range of -32768
  // to 32767 are refused: 40000 is above it and -32769 just below.
  const Case cases[] = {
      {{"", "1", "3", "25"}, "Process Plan ID box"},
      {{"701", "x", "3", "25"}, "Operation box"},
      {{"701", "1", "40000", "25"}, "Machine box"},
      {{"701", "1", "3", "  "}, "Machine Time box"},
      {{"701", "1", "3", "-32769"}, "Machine Time box"},
  };
  for (const Case& c : cases) {
    PendingSteps pending;
    const QString refusal = pending.add(c.texts).message();
    EXPECT_TRUE(refusal.contains(QLatin1String(c.named))) << refusal.toStdString();
    EXPECT_EQ(pending.count(), 0);
  }
}

TEST(PendingSteps, TheEleventhStepIsRefusedAndTheTenAreKept) {
  PendingSteps pending;
  for (int k = 1; k <= 10; ++k) {
    ASSERT_TRUE(pending.add({"701", QString::number(k), "3", "25"}).ok());
  }
  EXPECT_FALSE(pending.add({"701", "11", "3", "25"}).ok());
  ASSERT_EQ(pending.count(), 10);
  EXPECT_EQ(pending.steps().back().operation, 10);
  // Dropping takes the oldest steps: without operations 1 to 3, operation 4 comes first.
  pending.dropFirst(3);
  EXPECT_EQ(pending.steps().front().operation, 4);
}

}  // namespace

namespace {

TEST(StepTableCopy, ReadsTheTableAgainOnlyWhenTheDataVersionMoved) {
  // The two tables differ in row count, so the copy's size tells which one was read last.
  MemoryCursor before = stepTable({step(701, 1, 3, 25, Value::Int(7))});
  MemoryCursor after =
      stepTable({step(701, 1, 3, 25, Value::Int(7)), step(702, 1, 4, 30, Value::Int(7))});
  StepTableCopy copy;
  ASSERT_TRUE(copy.refresh(before, 5).ok());
  ASSERT_TRUE(copy.refresh(after, 5).ok());
  EXPECT_EQ(copy.size(), 1);  // same version: the copy in memory serves

  ASSERT_TRUE(copy.refresh(after, 6).ok());  // some save happened
  EXPECT_EQ(copy.size(), 2);
  ASSERT_TRUE(copy.refresh(before, std::nullopt).ok());  // the version could not be asked
  EXPECT_EQ(copy.size(), 1);
  // Two missing versions in a row must not count as equal, or the one-row copy would be kept here.
  ASSERT_TRUE(copy.refresh(after, std::nullopt).ok());  // and no version is ever trusted
  EXPECT_EQ(copy.size(), 2);

  ASSERT_TRUE(copy.refresh(before, 7).ok());
  // The version stays 7 across both calls, so only the invalidation can cause the second read.
  copy.invalidate();
  ASSERT_TRUE(copy.refresh(after, 7).ok());
  EXPECT_EQ(copy.size(), 2);
  StepRows rows;
  copy.find(QStringLiteral("7"), &rows);
  EXPECT_EQ(rows.processPlanIds, QStringList({"701", "702"}));
}

}  // namespace
