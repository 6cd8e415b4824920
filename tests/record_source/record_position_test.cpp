// Where a record source stands: the places and the moves between them, on a table in memory.
#include "record_source/record_position.h"

#include <gtest/gtest.h>

#include "support/memory_cursor.h"

namespace {

using Place = RecordPosition::Place;

MemoryCursor table(int rows) {
  std::vector<std::vector<jet::Value>> values;
  for (int i = 0; i < rows; ++i) values.push_back({I(i)});
  return MemoryCursor("T", {{"N", jet::ColumnType::kInteger}}, std::move(values));
}

// The row the position stands on, or -1 when no record is current.
int at(const RecordPosition& position, const MemoryCursor& cursor) {
  return position.onRecord(cursor) ? static_cast<int>(cursor.Get(0)->int_value()) : -1;
}

TEST(RecordPosition, MovesBetweenThePlaces) {
  MemoryCursor cursor = table(3);
  RecordPosition p;
  ASSERT_TRUE(p.first(cursor).ok());
  EXPECT_EQ(at(p, cursor), 0);
  ASSERT_TRUE(p.previous(cursor).ok());  // back past the first
  EXPECT_EQ(p.place(), Place::kBeforeFirst);
  EXPECT_EQ(at(p, cursor), -1);
  ASSERT_TRUE(p.previous(cursor).ok());  // stays there
  EXPECT_EQ(p.place(), Place::kBeforeFirst);
  ASSERT_TRUE(p.next(cursor).ok());  // and comes back to the first
  EXPECT_EQ(at(p, cursor), 0);

  ASSERT_TRUE(p.last(cursor).ok());
  ASSERT_TRUE(p.stepNext(cursor).ok());  // the bar stops on the last
  EXPECT_EQ(at(p, cursor), 2);
  ASSERT_TRUE(p.next(cursor).ok());  // a move goes past it
  EXPECT_EQ(p.place(), Place::kAtCursor);
  EXPECT_EQ(at(p, cursor), -1);
  ASSERT_TRUE(p.stepPrevious(cursor).ok());
  ASSERT_TRUE(p.first(cursor).ok());
  ASSERT_TRUE(p.stepPrevious(cursor).ok());  // and on the first
  EXPECT_EQ(at(p, cursor), 0);

  MemoryCursor empty = table(0);
  RecordPosition e;
  ASSERT_TRUE(e.first(empty).ok());
  EXPECT_EQ(at(e, empty), -1);
  ASSERT_TRUE(e.stepNext(empty).ok());
  EXPECT_EQ(at(e, empty), -1);
}

TEST(RecordPosition, AfterADeleteTheMovesGoOnFromTheNeighbours) {
  struct Case {
    int deleted;
    bool forward;
    bool step;
    int expected;  // -1: no record current
  };
  const Case cases[] = {
      {1, true, false, 2}, {1, false, false, 0}, {2, true, false, -1}, {0, false, false, -1},
      {2, true, true, 2},  {0, false, true, 0},  {1, true, true, 2},   {1, false, true, 0},
  };
  for (const Case& c : cases) {
    MemoryCursor cursor = table(3);
    RecordPosition p;
    ASSERT_TRUE(p.first(cursor).ok());
    for (int i = 0; i < c.deleted; ++i) ASSERT_TRUE(p.next(cursor).ok());
    p.rememberNeighbours(cursor);
    EXPECT_EQ(at(p, cursor), c.deleted);  // the cursor is back on the row to delete
    p.deleted();
    EXPECT_EQ(at(p, cursor), -1);
    const jet::Status s = c.step ? (c.forward ? p.stepNext(cursor) : p.stepPrevious(cursor))
                                 : (c.forward ? p.next(cursor) : p.previous(cursor));
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(at(p, cursor), c.expected)
        << "deleted " << c.deleted << (c.forward ? " next" : " previous")
        << (c.step ? " by the bar" : "");
  }
}

TEST(RecordPosition, AFailedReadLeavesNoRecordCurrent) {
  MemoryCursor cursor = table(3);
  RecordPosition p;
  ASSERT_TRUE(p.first(cursor).ok());
  cursor.failAt(1);
  EXPECT_FALSE(p.next(cursor).ok());
  EXPECT_EQ(p.place(), Place::kReadFailed);
  EXPECT_EQ(at(p, cursor), -1);
  cursor.failAt(99);
  ASSERT_TRUE(p.first(cursor).ok());
  EXPECT_EQ(at(p, cursor), 0);
}

}  // namespace
