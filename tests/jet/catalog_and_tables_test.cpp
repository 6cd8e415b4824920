// The catalog's user tables and the definitions of tables, read from files the product wrote.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/file_database.h"
#include "jet/database.h"
#include "jet_test_support.h"
#include "read/usage_map.h"

namespace {

using jet::ColumnType;

// Opens a fixture read-only. gtest's ASSERT macros only work in functions returning void, so a
// failed open is recorded here with EXPECT and gives a null pointer; each caller must assert the
// pointer before using it.
std::unique_ptr<jet::Database> OpenFixture(const std::string& name) {
  auto db = jet::Database::Open(jet_test::Fixture(name), jet::OpenMode::kReadOnly);
  EXPECT_TRUE(db.ok()) << db.status().message();
  return db.ok() ? std::move(*db) : nullptr;
}

TEST(Catalog, UserTablesInCatalogOrderWithoutSystemTables) {
  REQUIRE_FIXTURES();
  auto small = OpenFixture("ostrevan-small.mdb");
  ASSERT_TRUE(small);
  auto names = small->TableNames();
  ASSERT_TRUE(names.ok()) << names.status().message();
  // The whole list is compared in order, so a missing, extra or reordered name fails, and so does
  // a system table that slips in.
  EXPECT_EQ(*names, (std::vector<std::string>{"PART", "MACHINE", "CELL", "MACHINE_CELL_XREF",
                                              "PROCESS_PLAN_STEP", "FINAL", "PROCESS_PLAN",
                                              "PART_CELL_XREF"}));
  auto empty = OpenFixture("empty.mdb");
  ASSERT_TRUE(empty);
  // A file without user tables is not an error: the status is ok and the list is empty.
  auto none = empty->TableNames();
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(TableDefinition, ColumnsAndIndexesByNameWithoutRegardToCase) {
  REQUIRE_FIXTURES();
  auto db = OpenFixture("ostrevan-small.mdb");
  ASSERT_TRUE(db);
  // Asked for in lower case, the table comes back under the name the catalog stores, in capitals.
  auto def = db->GetTable("machine");
  ASSERT_TRUE(def.ok()) << def.status().message();
  EXPECT_EQ(def->name, "MACHINE");
  EXPECT_EQ(def->row_count, 10u);
  struct Expected {
    const char* name;
    ColumnType type;
    uint16_t size;
  };
  const Expected expected[] = {{"MACHINE_ID", ColumnType::kInteger, 2},
                               {"MACHINE_NAME", ColumnType::kText, 100},
                               {"MACHINE_DESCRIPTION", ColumnType::kText, 100},
                               {"MACHINE_TIME", ColumnType::kInteger, 2},
                               {"Failure_rate", ColumnType::kDouble, 8}};
  // The count is asserted before the loop, because the loop indexes def->columns by the expected
  // count and would run past the end of a shorter list.
  ASSERT_EQ(def->columns.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(def->columns[i].name, expected[i].name);
    EXPECT_EQ(def->columns[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(def->columns[i].size, expected[i].size) << expected[i].name;
  }
  // Positions count from 0, so the last of the five columns is 4, found here in a different mix of
  // cases.
  EXPECT_EQ(def->ColumnIndex("failure_RATE"), 4);
  ASSERT_EQ(def->indexes.size(), 1u);
  EXPECT_TRUE(def->indexes[0].primary);
  EXPECT_TRUE(def->indexes[0].unique);
  ASSERT_EQ(def->indexes[0].columns.size(), 1u);
  // An index names its columns by their position in def->columns, so 0 means MACHINE_ID.
  EXPECT_EQ(def->indexes[0].columns[0].column, 0);
  EXPECT_FALSE(def->writable);  // opened read-only

  auto steps = db->GetTable("PROCESS_PLAN_STEP");
  ASSERT_TRUE(steps.ok());
  ASSERT_EQ(steps->indexes.size(), 1u);
  EXPECT_FALSE(steps->indexes[0].primary);
  EXPECT_FALSE(steps->indexes[0].unique);
  EXPECT_EQ(steps->indexes[0].columns[0].column, steps->ColumnIndex("PART_ID"));

  auto missing = db->GetTable("NO_SUCH_TABLE");
  ASSERT_FALSE(missing.ok());
  // An unknown table has its own error code, and the message repeats the name that was asked for.
  EXPECT_EQ(missing.status().code(), jet::ErrorCode::kNotFound);
  EXPECT_NE(missing.status().message().find("NO_SUCH_TABLE"), std::string::npos);
}

TEST(TableDefinition, IndexKindsOfPrimaryUniqueAndRelationshipIndexes) {
  REQUIRE_FIXTURES();
  auto db = OpenFixture("indexTestV2000.mdb");
  ASSERT_TRUE(db);
  struct Expected {
    const char* table;
    const char* index;
    const char* column;
    bool primary, unique, foreign;
  };
  // Table1 has two indexes on the same column, id, one primary and one plain, so an index has to
  // be looked up by name and not by its column.
  const Expected expected[] = {
      {"Table1", "PrimaryKey", "id", true, true, false},
      {"Table1", "id", "id", false, false, false},
      {"Table1", "Table2Table1", "otherfk1", false, false, true},
      {"Table3", "id", "id", false, false, false},  // a plain index (flags 0x80)
  };
  for (const Expected& e : expected) {
    // Adds the pair, such as Table1.PrimaryKey, to any failure in this round of the loop.
    SCOPED_TRACE(std::string(e.table) + "." + e.index);
    auto def = db->GetTable(e.table);
    ASSERT_TRUE(def.ok()) << def.status().message();
    // Points into def->indexes, so it is good only while this round's def lives.
    const jet::IndexDef* found = nullptr;
    for (const jet::IndexDef& idx : def->indexes) {
      if (idx.name == e.index) found = &idx;
    }
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->columns.size(), 1u);
    EXPECT_EQ(found->columns[0].column, def->ColumnIndex(e.column));
    EXPECT_EQ(found->primary, e.primary);
    EXPECT_EQ(found->unique, e.unique);
    EXPECT_EQ(found->foreign, e.foreign);
  }
}

}  // namespace

namespace {

// Structures the fixtures hold that the row comparisons alone would not show were read.
TEST(TableStructures, LongDefinitionsAndReferenceUsageMapsAreFollowed) {
  REQUIRE_FIXTURES();
  // Opened as a FileDatabase because the test needs ReadLayout and the pager, to look at pages and
  // usage maps directly.
  auto wide =
      jet::FileDatabase::OpenFile(jet_test::Fixture("test2V2000.mdb"), jet::OpenMode::kReadOnly);
  ASSERT_TRUE(wide.ok()) << wide.status().message();
  auto layout = (*wide)->ReadLayout("MSP_PROJECTS");
  ASSERT_TRUE(layout.ok()) << layout.status().message();
  EXPECT_GT((*layout)->pages.size(), 1u);  // the definition continues on another page
  // The full count together with the name of the last column shows that the continued part was
  // joined on, not just that its page was visited.
  EXPECT_EQ((*layout)->columns.size(), 74u);
  EXPECT_EQ((*layout)->columns.back().name, "RESERVED_BINARY_DATA");

  auto big =
      jet::FileDatabase::OpenFile(jet_test::Fixture("ostrevan-100k.mdb"), jet::OpenMode::kReadOnly);
  ASSERT_TRUE(big.ok()) << big.status().message();
  auto steps = (*big)->ReadLayout("PROCESS_PLAN_STEP");
  ASSERT_TRUE(steps.ok());
  jet::UsageMap map;
  ASSERT_TRUE(jet::UsageMap::Read((*big)->pager(), (*steps)->usage_map, (*steps)->page, &map).ok());
  EXPECT_EQ(map.kind, jet::UsageMap::kReference);
  EXPECT_GT(map.pages.size(), 300u);
  // The map's pages are expected in ascending order.
  EXPECT_TRUE(std::is_sorted(map.pages.begin(), map.pages.end()));

  auto cursor = (*big)->OpenCursor("PROCESS_PLAN_STEP");
  ASSERT_TRUE(cursor.ok());
  int rows = 0;
  while (!(*cursor)->at_end()) {
    ++rows;
    // A failed move ends the test here; ignoring it could leave the loop running without ever
    // reaching the end.
    ASSERT_TRUE((*cursor)->MoveNext().ok());
  }
  // The exact count shows the cursor followed the large map: a page missed or visited twice would
  // change it.
  EXPECT_EQ(rows, 100000);
}

}  // namespace
