// A long value column's pages are recorded in the column's own usage map, as the product keeps
// them: new values add their pages there, and a freed value's pages leave it (and its map of
// pages with room), in a new file and in the product's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "jet_test_support.h"
#include "read/catalog.h"
#include "read/pager.h"
#include "read/table_definition.h"
#include "util/coding.h"
#include "write/save.h"
#include "write/usage_map_edit.h"

namespace {

namespace fs = std::filesystem;
using jet::Value;

// The pages each map of `table`'s long value columns lists: usage map, then map of pages with
// room, column after column.
std::vector<std::set<uint32_t>> LongValueMapPages(const std::string& path,
                                                  const std::string& table) {
  std::vector<std::set<uint32_t>> out;
  auto opened = jet::Pager::Open(path, jet::OpenMode::kReadOnly);
  EXPECT_TRUE(opened.ok());
  if (!opened.ok()) return out;
  std::shared_ptr<jet::Pager> pager(std::move(*opened));
  auto catalog = jet::Catalog::Read(pager);
  const jet::CatalogEntry* entry = catalog.ok() ? catalog->FindTable(table) : nullptr;
  EXPECT_NE(entry, nullptr);
  if (entry == nullptr) return out;
  auto layout = jet::TableLayout::Read(*pager, entry->table_page(), entry->name);
  EXPECT_TRUE(layout.ok());
  jet::Save pages(jet::kPageSize, pager->page_count(),
                  [&](uint32_t n, std::string* bytes) -> jet::Status {
                    auto ref = pager->Read(n);
                    if (!ref.ok()) return ref.status();
                    bytes->assign(reinterpret_cast<const char*>((*ref)->bytes), jet::kPageSize);
                    return jet::Status::Ok();
                  });
  for (const auto& m : (*layout)->long_value_maps) {
    for (const jet::RowPointer row : {m.usage_map, m.free_space_map}) {
      jet::UsageMapEdit map;
      std::set<uint32_t> listed;
      if (row.raw() != 0 && jet::UsageMapEdit::Load(&pages, row.raw(), &map).ok()) {
        for (uint32_t p : map.Pages()) listed.insert(p);
      }
      out.push_back(listed);
    }
  }
  return out;
}

std::vector<std::string> Faults(jet::Database& db) {
  auto faults = db.Check();
  EXPECT_TRUE(faults.ok());
  return faults.ok() ? *faults : std::vector<std::string>{"check failed"};
}

// Values of one page and of a chain of pages go into the map and leave it with their rows.
void InsertAndDelete(const std::string& path, const std::string& table, const std::string& key,
                     const std::string& memo, size_t map_index) {
  const std::vector<std::set<uint32_t>> before = LongValueMapPages(path, table);
  ASSERT_GT(before.size(), map_index);
  std::vector<std::string> faults_before;
  std::vector<jet::RowId> rows;
  {
    auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok()) << db.status().message();
    faults_before = Faults(**db);
    for (size_t length : {3000u, 20000u}) {
      auto id = (*db)->Insert(table, {{key, Value::Text("k" + std::to_string(length))},
                                      {memo, Value::Text(std::string(length, 'q'))}});
      ASSERT_TRUE(id.ok()) << id.status().message();
      rows.push_back(*id);
    }
    EXPECT_EQ(Faults(**db), faults_before);
  }
  const std::vector<std::set<uint32_t>> written = LongValueMapPages(path, table);
  std::set<uint32_t> added;
  for (uint32_t p : written[map_index])
    if (!before[map_index].count(p)) added.insert(p);
  EXPECT_GE(added.size(), 2u) << table;  // one page, and the chain's (compressed text: 20000 bytes)
  EXPECT_EQ(written[map_index + 1], before[map_index + 1])
      << table << ": the engine's pages have no room to share";
  {
    auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok());
    for (const jet::RowId& id : rows) ASSERT_TRUE((*db)->Delete(table, id).ok());
    EXPECT_EQ(Faults(**db), faults_before);
  }
  EXPECT_EQ(LongValueMapPages(path, table), before) << table;
}

TEST(LongValueMaps, PagesOfANewFilesMemoAreInItsColumnsMap) {
  jet_test::ScratchDir dir;
  const std::string path = dir.File("notes.mdb");
  jet::TableSpec table;
  table.name = "Notes";
  table.columns = {{"Name", jet::ColumnType::kText, 20},
                   {"Body", jet::ColumnType::kMemo},
                   {"Extra", jet::ColumnType::kMemo}};
  ASSERT_TRUE(jet::Database::Create(path, {table}).ok());
  ASSERT_EQ(LongValueMapPages(path, "Notes").size(), 4u);
  InsertAndDelete(path, "Notes", "Name", "Extra", 2);
}

TEST(LongValueMaps, PagesOfTheProductsMemoAreInItsColumnsMap) {
  const fs::path fixture =
      fs::path(OSTREVAN_SHARED_DIR) / "fixtures/sort-order/testIndexCodesV2000.mdb";
  if (!fs::exists(fixture)) GTEST_SKIP() << "fixture not found at " << fixture;
  jet_test::ScratchDir dir;
  const std::string path = dir.File("sort-order.mdb");
  fs::copy_file(fixture, path);
  InsertAndDelete(path, "Table11", "name", "data", 0);
}

}  // namespace
