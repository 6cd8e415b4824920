// The records a combination puts into FINAL: which steps, in what order, with what keys.
#include <gtest/gtest.h>

#include "plant_run/column_fit.h"
#include "plant_run/run_table_plan.h"
#include "support/memory_cursor.h"

namespace {

using Type = jet::ColumnType;

// PROCESS_PLAN_STEP as (PROCESS_PLAN_ID, OPERATION_NO, MACHINE_ID, MACHINE_TIME, PART_ID).
MemoryCursor steps(std::vector<std::vector<jet::Value>> rows, Type partIdType = Type::kInteger) {
  // Row values are matched to these columns by position. PART_ID is the one column whose type a
  // test can choose, for ids stored as text.
  return MemoryCursor("PROCESS_PLAN_STEP",
                      {{"PROCESS_PLAN_ID", Type::kInteger},
                       {"OPERATION_NO", Type::kInteger},
                       {"MACHINE_ID", Type::kInteger},
                       {"MACHINE_TIME", Type::kInteger},
                       {"PART_ID", partIdType}},
                      std::move(rows));
}

// A planned record as (PROCESS_PLAN_ID, OPERATION_NO, MACHINE_ID, PART_ID).
using Plan = Outcome<std::vector<jet::NamedValues>>;

// Picks fields by position: 4 is PROCESS_PLAN_ID, 0 OPERATION_NO, 1 MACHINE_ID and 5 PART_ID. A
// change in the field order of planRunTable has to be followed here, or the wrong values are
// compared.
std::vector<std::array<int64_t, 4>> keysOf(const Plan& plan) {
  std::vector<std::array<int64_t, 4>> out;
  // A refused plan looks the same here as a plan without records, so a test that expects no
  // records also has to check ok().
  if (!plan) return out;
  for (const jet::NamedValues& r : *plan) {
    out.push_back({r[4].second.int_value(), r[0].second.int_value(), r[1].second.int_value(),
                   r[5].second.int_value()});
  }
  return out;
}

// A failed read is reported as a test failure and handed back as the plan's failure, because there
// are then no steps to plan.
Plan planFor(MemoryCursor& table, std::vector<int16_t> combination) {
  const Outcome<std::vector<runtable::Step>> read = runtable::readSteps(table, combination);
  EXPECT_TRUE(read.ok()) << read.message().toStdString();
  if (!read) return read.failure();
  return runtable::planRunTable(*read, combination, QStringLiteral("3"));
}

TEST(CellselectRunTablePlan, FieldsAreSetInOrderWithTheCellTextAndTheIndexKey) {
  MemoryCursor table = steps({{I(702), I(4), I(9), I(33), I(7)}});
  // Part 7 stands second in the combination, so its step 702 becomes 2 * 100 + 2 = 202. Part 4 has
  // no step in the table, yet it still takes index 1.
  const Plan plan = planFor(table, {4, 7});
  ASSERT_TRUE(plan.ok());
  ASSERT_EQ(plan->size(), 1u);
  const jet::NamedValues expected = {{"OPERATION_NO", I(4)},      {"MACHINE_ID", I(9)},
                                     {"MACHINE_TIME", I(33)},     {"CELL_ID", T("3")},
                                     {"PROCESS_PLAN_ID", I(202)}, {"PART_ID", I(7)}};
  EXPECT_EQ((*plan)[0], expected);
}

TEST(CellselectRunTablePlan, StepsAreCopiedByPartIdInTableOrderForEachIndex) {
  MemoryCursor table = steps({
      {I(701), I(1), I(1), I(5), I(7)},
      {I(401), I(1), I(2), I(5), I(4)},
      {I(702), I(1), I(3), I(5), I(7)},
      {I(702), I(2), I(4), I(5), I(7)},
      {I(305), I(1), I(5), I(5), I(4)},    // hundreds say 3, PART_ID says 4: copied for part 4
      {I(0), I(1), I(6), I(5), I(0)},      // part 0
      {I(999), I(1), I(7), I(5), N()},     // no part at all
      {I(502), I(1), I(8), I(5), T("x")},  // never matches
  });
  struct Case {
    const char* what;
    std::vector<int16_t> combination;
    std::vector<std::array<int64_t, 4>> records;
  };
  // An expected key is the index in the combination times 100 plus the last two digits of the
  // step's own plan number. In 7, 4, 7 the step 305 belongs to part 4 at index 2 and becomes 205,
  // and the steps of part 7 appear under both 1 and 3.
  const Case cases[] = {
      {"7, 4, 7",
       {7, 4, 7},
       {{101, 1, 1, 7},
        {102, 1, 3, 7},
        {102, 2, 4, 7},
        {201, 1, 2, 4},
        {205, 1, 5, 4},
        {301, 1, 1, 7},
        {302, 1, 3, 7},
        {302, 2, 4, 7}}},
      {"a part without steps leaves its index out", {4, 12}, {{101, 1, 2, 4}, {105, 1, 5, 4}}},
      {"a part without steps first", {12, 4}, {{201, 1, 2, 4}, {205, 1, 5, 4}}},
      {"an entry 0 copies the steps of part 0", {0}, {{100, 1, 6, 0}}},
      {"part 3 by its hundreds has no step by PART_ID", {3}, {}},
      {"nothing chosen", {}, {}},
  };
  for (const Case& c : cases) {
    // The cases share one cursor, so readSteps has to start from the first row again, wherever the
    // call before left it.
    const Plan plan = planFor(table, c.combination);
    EXPECT_TRUE(plan.ok()) << c.what;
    EXPECT_EQ(keysOf(plan), c.records) << c.what;
  }
}

// "1", " 1 " and "01" all equal 1 as numbers, where a comparison of texts would lose two of them.
// "1a" is no number, and its step is passed over without refusing the plan.
TEST(CellselectRunTablePlan, PartIdIsComparedAsANumber) {
  MemoryCursor table = steps({{I(101), I(1), I(1), I(5), T("1")},
                              {I(101), I(2), I(1), I(5), T(" 1 ")},
                              {I(101), I(3), I(1), I(5), T("01")},
                              {I(101), I(4), I(1), I(5), T("1a")}},
                             Type::kText);
  EXPECT_EQ(keysOf(planFor(table, {1})),
            (std::vector<std::array<int64_t, 4>>{{101, 1, 1, 1}, {101, 2, 1, 1}, {101, 3, 1, 1}}));
}

TEST(CellselectRunTablePlan, StepWithoutPlanNumberRefusesTheWholePlan) {
  MemoryCursor table = steps({{I(101), I(1), I(1), I(5), I(1)}, {N(), I(2), I(1), I(5), I(1)}});
  // Reading accepts the missing plan number; it is planning that refuses it. One read is enough to
  // plan for part 1 and then for part 2.
  const Outcome<std::vector<runtable::Step>> read = runtable::readSteps(table, {1});
  ASSERT_TRUE(read.ok());
  const Plan plan = runtable::planRunTable(*read, {1}, QStringLiteral("1"));
  EXPECT_FALSE(plan.ok());
  EXPECT_TRUE(plan.message().contains(QStringLiteral("record 2 of PROCESS_PLAN_STEP")))
      << plan.message().toStdString();
  // The same step is no obstacle when its part is not chosen.
  EXPECT_TRUE(runtable::planRunTable(*read, {2}, QStringLiteral("1")).ok());
}

TEST(CellselectRunTablePlan, UnreadableStepsOrMissingFieldIsAnError) {
  MemoryCursor table = steps({{I(101), I(1), I(1), I(5), I(1)}, {I(101), I(2), I(1), I(5), I(1)}});
  table.failAt(1);
  EXPECT_TRUE(
      runtable::readSteps(table, {1}).message().contains(QStringLiteral("page 7 is damaged")));
  // This table has no rows, so the missing column has to be noticed from the column list and not
  // from a value.
  MemoryCursor noTime("PROCESS_PLAN_STEP",
                      {{"PROCESS_PLAN_ID", Type::kInteger},
                       {"OPERATION_NO", Type::kInteger},
                       {"MACHINE_ID", Type::kInteger},
                       {"PART_ID", Type::kInteger}},
                      {});
  EXPECT_TRUE(runtable::readSteps(noTime, {1}).message().contains(QStringLiteral("MACHINE_TIME")));
}

TEST(CellselectColumnFit, ValuesThatTheRunTableColumnsWouldRefuse) {
  auto column = [](Type type, bool nullable = true, uint16_t size = 0) {
    jet::ColumnDef c;
    c.name = "CELL_ID";
    c.type = type;
    c.nullable = nullable;
    c.size = size;
    return c;
  };
  struct Case {
    jet::ColumnDef column;
    jet::Value value;
    bool fits;
    jet::Value stored;
  };
  // A text column of size 4 holds two characters, so 12 fits and 123 does not. A number that fits
  // there stays a number, while text for a number column is converted. 40000 is past the kInteger
  // limit of 32767 but fits kLong. Empty text becomes null, which a column that is not nullable
  // refuses.
  const Case cases[] = {
      {column(Type::kInteger), T("7"), true, I(7)},  // a text is stored in the column's kind
      {column(Type::kInteger), T(" 7.5 "), true, I(8)},
      {column(Type::kInteger), T("abc"), false, N()},
      {column(Type::kInteger), T("40000"), false, N()},
      {column(Type::kLong), T("40000"), true, I(40000)},
      {column(Type::kInteger), T(""), true, N()},
      {column(Type::kInteger, false), T(""), false, N()},
      {column(Type::kInteger, false), N(), false, N()},
      {column(Type::kByte), I(256), false, N()},
      {column(Type::kInteger), I(-32768), true, I(-32768)},
      {column(Type::kText, true, 4), I(12), true, I(12)},
      {column(Type::kText, true, 4), I(123), false, N()},
      {column(Type::kText, true, 4), T("123"), false, N()},
  };
  for (const Case& c : cases) {
    const Outcome<jet::Value> f = columnfit::fit(c.column, c.value);
    EXPECT_EQ(f.ok(), c.fits) << c.value.text() << " " << f.message().toStdString();
    if (!c.fits) {
      EXPECT_TRUE(f.message().contains(QStringLiteral("CELL_ID"))) << f.message().toStdString();
    }
    // A failed EXPECT_EQ lets the loop go on, so ok() is asked again before *f is read.
    if (c.fits && f.ok()) {
      EXPECT_EQ(*f, c.stored) << c.value.text();
    }
  }
}

}  // namespace
