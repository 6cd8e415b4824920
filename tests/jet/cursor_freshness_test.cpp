// A cursor sees what another handle saved: rows added behind it while it walks, and at its next
// MoveFirst.
#include <gtest/gtest.h>

#include "jet/database.h"
#include "jet_test_support.h"

namespace {

std::vector<int64_t> Walk(jet::Cursor& c) {
  std::vector<int64_t> ids;
  while (!c.at_end()) {
    int64_t v = 0;
    EXPECT_TRUE(c.GetInt(0, &v));
    ids.push_back(v);
    EXPECT_TRUE(c.MoveNext().ok());
  }
  return ids;
}

TEST(CursorFreshness, RowsSavedByAnotherHandleAreSeenAtTheNextPageChange) {
  jet_test::ScratchDir dir;
  const std::string path = dir.File("fresh.mdb");
  jet::TableSpec table{"PARTS", {{"A", jet::ColumnType::kLong}}, {}};
  auto writer = jet::Database::Create(path, {table});
  if (!writer.ok() && writer.status().code() == jet::ErrorCode::kUnsupported) {
    GTEST_SKIP() << writer.status().message();
  }
  ASSERT_TRUE(writer.ok()) << writer.status().message();
  auto insert = [&](int64_t v) {
    auto id = (*writer)->Insert("PARTS", {{"A", jet::Value::Int(v)}});
    if (!id.ok() && id.status().code() == jet::ErrorCode::kUnsupported) return false;
    EXPECT_TRUE(id.ok()) << id.status().message();
    return true;
  };
  if (!insert(1)) GTEST_SKIP() << "the engine cannot write yet";
  insert(2);

  auto reader = jet::Database::Open(path, jet::OpenMode::kReadOnly);
  ASSERT_TRUE(reader.ok()) << reader.status().message();
  auto cursor = (*reader)->OpenCursor("parts");
  ASSERT_TRUE(cursor.ok()) << cursor.status().message();
  jet::Cursor& c = **cursor;
  ASSERT_FALSE(c.at_end());

  // Saved while the reader stands on the first row: the walk goes on to include it.
  insert(3);
  EXPECT_EQ(Walk(c), (std::vector<int64_t>{1, 2, 3}));

  // Saved while the reader is at the end: MoveFirst starts over with it.
  insert(4);
  ASSERT_TRUE(c.MoveFirst().ok());
  EXPECT_EQ(Walk(c), (std::vector<int64_t>{1, 2, 3, 4}));
  ASSERT_TRUE(c.MoveLast().ok());
  int64_t last = 0;
  ASSERT_TRUE(c.GetInt(0, &last));
  EXPECT_EQ(last, 4);
}

}  // namespace
