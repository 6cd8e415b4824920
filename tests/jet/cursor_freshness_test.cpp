// A cursor sees what another handle saved: rows added behind it while it walks, and at its next
// MoveFirst; a block read sees what another process saved before it began.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "jet/database.h"
#include "jet_child.h"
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

// The other process: every row of STEPS whose A lies in 2000..2009 gets A + 1,000,000 (a save
// each), then a row 999999 goes in after the last.
int ChangeSteps(const std::string& path) {
  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  if (!db.ok()) return 2;
  auto cursor = (*db)->OpenCursor("STEPS");
  if (!cursor.ok()) return 3;
  std::vector<std::pair<jet::RowId, int64_t>> rows;
  for (; !(*cursor)->at_end(); (void)(*cursor)->MoveNext()) {
    int64_t a = 0;
    if ((*cursor)->GetInt(0, &a) && a >= 2000 && a < 2010) rows.push_back({(*cursor)->row_id(), a});
  }
  cursor->reset();
  for (const auto& [id, a] : rows) {
    if (!(*db)->Update("STEPS", id, {{"A", jet::Value::Int(a + 1000000)}}).ok()) return 4;
  }
  return (*db)->Insert("STEPS", {{"A", jet::Value::Int(999999)}}).ok() ? 0 : 5;
}

// A reader stands on row 10 of pages it holds in memory (read ahead), and another process then
// changes rows on a later page and adds one: the rest of the walk sees both, whether it reads a
// row at a time or the whole rest in one block read, which takes nothing from memory unchecked.
TEST(CursorFreshness, WhatAnotherProcessSavedIsSeenByTheRestOfAWalkAndOfABlockRead) {
  if (jet_test::ChildRole() == "writer") std::_Exit(ChangeSteps(jet_test::ChildArguments().at(0)));
  jet_test::ScratchDir dir;
  std::vector<int64_t> want;
  for (int64_t a = 10; a < 4000; ++a) want.push_back(a >= 2000 && a < 2010 ? a + 1000000 : a);
  want.push_back(999999);
  for (const bool block : {false, true}) {
    const std::string path = dir.File(block ? "block.mdb" : "walk.mdb");
    {
      jet::TableSpec table{"STEPS", {{"A", jet::ColumnType::kLong}}, {}};
      auto db = jet::Database::Create(path, {table});
      ASSERT_TRUE(db.ok()) << db.status().message();
      std::vector<jet::NamedValues> rows;
      for (int64_t a = 0; a < 4000; ++a) rows.push_back({{"A", jet::Value::Int(a)}});
      ASSERT_TRUE((*db)->InsertMany("STEPS", rows).ok());
    }
    auto reader = jet::Database::Open(path, jet::OpenMode::kReadOnly);
    ASSERT_TRUE(reader.ok()) << reader.status().message();
    auto cursor = (*reader)->OpenCursor("STEPS");
    ASSERT_TRUE(cursor.ok()) << cursor.status().message();
    jet::Cursor& c = **cursor;
    std::array<int64_t, 8192> values{};
    std::array<uint8_t, 8192> present{};
    const jet::WholeNumberTarget target{0, values.data(), present.data()};
    size_t read = 0;
    ASSERT_TRUE(c.ReadWholeNumbers({&target, 1}, 10, &read).ok());
    ASSERT_EQ(read, 10u);

    jet_test::Child child("writer", {path});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.Wait(), 0) << "the other process failed";

    std::vector<int64_t> rest;
    if (block) {
      ASSERT_TRUE(c.ReadWholeNumbers({&target, 1}, values.size(), &read).ok());
      rest.assign(values.begin(), values.begin() + static_cast<ptrdiff_t>(read));
    } else {
      rest = Walk(c);
    }
    EXPECT_EQ(rest, want) << (block ? "block read" : "walk");
  }
}

}  // namespace
