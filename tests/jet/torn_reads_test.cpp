// Reads that meet another handle's save: a handle that has not looked at the file since a save
// went in reads the table's definition and usage map as the save left them, with the file's
// length as it knew it before; what looks like damage then is read again once the save is
// whole, and only damage that stays is reported.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "jet/database.h"
#include "jet_test_support.h"
#include "read/catalog.h"
#include "read/pager.h"
#include "read/table_cursor.h"

namespace jet {
namespace {

std::vector<int64_t> Walk(Cursor& c) {
  std::vector<int64_t> ids;
  while (!c.at_end()) {
    int64_t v = 0;
    EXPECT_TRUE(c.GetInt(0, &v));
    ids.push_back(v);
    const Status moved = c.MoveNext();
    EXPECT_TRUE(moved.ok()) << moved.message();
    if (!moved.ok()) break;
  }
  return ids;
}

std::vector<NamedValues> Rows(int64_t from, int64_t to) {
  std::vector<NamedValues> rows;
  for (int64_t a = from; a < to; ++a) rows.push_back({{"A", Value::Int(a)}});
  return rows;
}

// The pager measured the file before another handle's saves added pages to the table; a
// cursor opened on it without a look for saves meets a usage map that marks pages past the end
// it knows, as a cursor does whose open meets a save being written. It reads the table as the
// saves left it.
TEST(TornReads, ACursorOpenedAfterAnUnseenSaveReadsTheSave) {
  jet_test::ScratchDir dir;
  const std::string path = dir.File("torn.mdb");
  auto writer = Database::Create(path, {{"STEPS", {{"A", ColumnType::kLong}}, {}}});
  ASSERT_TRUE(writer.ok()) << writer.status().message();
  ASSERT_TRUE((*writer)->InsertMany("STEPS", Rows(0, 10)).ok());
  auto opened = Pager::Open(path, OpenMode::kReadOnly);
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  std::shared_ptr<Pager> pager(std::move(*opened));
  auto catalog = Catalog::Read(pager);
  ASSERT_TRUE(catalog.ok()) << catalog.status().message();
  ASSERT_NE(catalog->FindTable("STEPS"), nullptr);
  const uint32_t table_page = catalog->FindTable("STEPS")->table_page();
  const uint32_t pages_before = pager->page_count();

  ASSERT_TRUE((*writer)->InsertMany("STEPS", Rows(10, 6000)).ok());
  auto reread = Pager::Open(path, OpenMode::kReadOnly);
  ASSERT_TRUE(reread.ok());
  ASSERT_GT((*reread)->page_count(), pages_before + 5);

  auto cursor = TableCursor::Open(pager, table_page, "STEPS", false, "read-only");
  ASSERT_TRUE(cursor.ok()) << cursor.status().message();
  std::vector<int64_t> want;
  for (int64_t a = 0; a < 6000; ++a) want.push_back(a);
  EXPECT_EQ(Walk(**cursor), want);
}

// A memo lies on pages of its own, read after its row: another handle's save in between may
// move or free it. The reader stands on the row, another handle changes it, and the memo is
// read as the file now holds it (or the row is said to be gone), never as damage; the walk
// goes on with the next row.
TEST(TornReads, AMemoChangedAfterItsRowWasReadIsReadAsTheFileNowHoldsIt) {
  struct Case {
    const char* name;
    bool deleted;  // else its memo updated
  };
  for (const Case& c : {Case{"updated", false}, Case{"deleted", true}}) {
    SCOPED_TRACE(c.name);
    jet_test::ScratchDir dir;
    const std::string path = dir.File("memo.mdb");
    auto writer = Database::Create(
        path, {{"NOTES", {{"A", ColumnType::kLong}, {"M", ColumnType::kMemo}}, {}}});
    ASSERT_TRUE(writer.ok()) << writer.status().message();
    std::vector<NamedValues> rows;
    for (int i = 0; i < 5; ++i) {
      rows.push_back({{"A", Value::Int(i)}, {"M", Value::Text(std::string(3000, 'a' + i))}});
    }
    ASSERT_TRUE((*writer)->InsertMany("NOTES", rows).ok());
    auto reader = Database::Open(path, OpenMode::kReadOnly);
    ASSERT_TRUE(reader.ok()) << reader.status().message();
    auto cursor = (*reader)->OpenCursor("NOTES");
    ASSERT_TRUE(cursor.ok()) << cursor.status().message();
    Cursor& on = **cursor;
    const RowId first = on.row_id();
    if (c.deleted) {
      ASSERT_TRUE((*writer)->Delete("NOTES", first).ok());
    } else {
      ASSERT_TRUE(
          (*writer)->Update("NOTES", first, {{"M", Value::Text(std::string(5000, 'q'))}}).ok());
    }

    Result<Value> memo = on.Get(1);
    if (c.deleted) {
      ASSERT_FALSE(memo.ok());
      EXPECT_EQ(memo.status().code(), ErrorCode::kNotFound) << memo.status().message();
      EXPECT_NE(memo.status().message().find("deleted by another handle"), std::string::npos)
          << memo.status().message();
    } else {
      ASSERT_TRUE(memo.ok()) << memo.status().message();
      EXPECT_EQ(memo->text(), std::string(5000, 'q'));
    }
    EXPECT_EQ(on.row_id(), first);
    ASSERT_TRUE(on.MoveNext().ok());
    Result<Value> next = on.Get(1);
    ASSERT_TRUE(next.ok()) << next.status().message();
    EXPECT_EQ(next->text(), std::string(3000, 'b'));
  }
}

}  // namespace
}  // namespace jet
