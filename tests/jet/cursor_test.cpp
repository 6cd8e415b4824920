// Walking a table: moves, values by column, row identities.
#include <gtest/gtest.h>

#include "jet/database.h"
#include "jet_test_support.h"

namespace {

// Checks how a cursor moves through a table and what it reads there, against a fixture opened
// read-only. OpenMachines passes the database out through its parameter so that it outlives the
// call, and returns null after recording a failure, so callers must assert on the cursor. The
// first test collects row identities on a forward walk and uses them to judge the backward walk
// and the direct moves; the second uses a table without rows.
std::unique_ptr<jet::Cursor> OpenMachines(std::unique_ptr<jet::Database>* db) {
  auto opened =
      jet::Database::Open(jet_test::Fixture("ostrevan-small.mdb"), jet::OpenMode::kReadOnly);
  EXPECT_TRUE(opened.ok()) << opened.status().message();
  if (!opened.ok()) return nullptr;
  *db = std::move(*opened);
  auto cursor = (*db)->OpenCursor("Machine");
  EXPECT_TRUE(cursor.ok()) << cursor.status().message();
  return cursor.ok() ? std::move(*cursor) : nullptr;
}

TEST(Cursor, WalksEveryRowInTableOrderWithItsValues) {
  REQUIRE_FIXTURES();
  // Declared before the cursor, so it is destroyed after it.
  std::unique_ptr<jet::Database> db;
  auto c = OpenMachines(&db);
  ASSERT_TRUE(c);
  const int id = c->table().ColumnIndex("machine_id");
  const int name = c->table().ColumnIndex("MACHINE_NAME");
  const int rate = c->table().ColumnIndex("Failure_rate");
  ASSERT_FALSE(c->at_end());
  auto v = c->Get(name);
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->text(), "Lathe");
  auto r = c->Get(rate);
  ASSERT_TRUE(r.ok());
  // Exact comparison works because the literal is the same double; a value that had passed through
  // single precision would differ.
  EXPECT_EQ(r->double_value(), 0.01);

  std::vector<int64_t> ids;
  std::vector<jet::RowId> rows;
  while (!c->at_end()) {
    int64_t value = 0;
    ASSERT_TRUE(c->GetInt(id, &value));
    EXPECT_EQ(c->Get(id)->int_value(), value);
    ids.push_back(value);
    rows.push_back(c->row_id());
    ASSERT_TRUE(c->MoveNext().ok());
  }
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(c->MoveNext().ok());  // past the end stays at the end
  EXPECT_TRUE(c->at_end());

  // Backwards from the last row, the same rows in reverse.
  ASSERT_TRUE(c->MoveLast().ok());
  // The test comes before the decrement, so the unsigned index runs from 9 down to 0 for ten rows
  // and never wraps inside the body.
  for (size_t i = rows.size(); i-- > 0;) {
    ASSERT_FALSE(c->at_end());
    EXPECT_EQ(c->row_id(), rows[i]);
    ASSERT_TRUE(c->MovePrevious().ok());
  }
  EXPECT_TRUE(c->at_end());

  // Back to a remembered row by its identity.
  ASSERT_TRUE(c->MoveTo(rows[4]).ok());
  int64_t value = 0;
  ASSERT_TRUE(c->GetInt(id, &value));
  EXPECT_EQ(value, 5);
  // Same page but a slot it does not have: a missing row is reported as not found.
  auto gone = c->MoveTo(jet::RowId{rows[4].page, 200});
  EXPECT_EQ(gone.code(), jet::ErrorCode::kNotFound);
  ASSERT_TRUE(c->MoveFirst().ok());
  EXPECT_EQ(c->row_id(), rows[0]);
}

TEST(Cursor, EmptyTableStartsAtTheEnd) {
  REQUIRE_FIXTURES();
  auto db = jet::Database::Open(jet_test::Fixture("ostrevan-small.mdb"), jet::OpenMode::kReadOnly);
  ASSERT_TRUE(db.ok());
  auto c = (*db)->OpenCursor("FINAL");
  ASSERT_TRUE(c.ok()) << c.status().message();
  EXPECT_TRUE((*c)->at_end());
  EXPECT_TRUE((*c)->MoveLast().ok());
  EXPECT_TRUE((*c)->at_end());
  EXPECT_FALSE((*c)->Get(0).ok());
  int64_t v = 0;
  EXPECT_FALSE((*c)->GetInt(0, &v));
}

}  // namespace
