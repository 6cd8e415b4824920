// Damaged files: every kind of damage gives kCorrupt with a message that names the file and the
// page, never a crash or a wrong row. Each case patches a copy of a product-written fixture.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "database/file_database.h"
#include "format/data_page.h"
#include "jet_test_support.h"
#include "read/usage_map.h"
#include "util/coding.h"

namespace {

using jet::ErrorCode;

// Opens the file, then reads every value of every row of every table, system tables too; the
// first failure.
jet::Status ReadEverything(const std::string& path) {
  auto db = jet::FileDatabase::OpenFile(path, jet::OpenMode::kReadOnly);
  if (!db.ok()) return db.status();
  auto catalog = (*db)->CurrentCatalog();
  if (!catalog.ok()) return catalog.status();
  std::vector<std::string> names;
  for (const jet::CatalogEntry& e : (*catalog)->entries) {
    if (e.is_table()) names.push_back(e.name);
  }
  for (const std::string& name : names) {
    auto cursor = (*db)->OpenCursor(name);
    if (!cursor.ok()) return cursor.status();
    jet::Cursor& c = **cursor;
    while (!c.at_end()) {
      for (int i = 0; i < static_cast<int>(c.table().columns.size()); ++i) {
        auto v = c.Get(i);
        if (!v.ok()) return v.status();
      }
      JET_RETURN_IF_ERROR(c.MoveNext());
    }
  }
  return jet::Status::Ok();
}

// Where a table lives in a fixture: its definition page and its first data page.
struct TablePages {
  uint32_t definition = 0;
  uint32_t first_data = 0;
};

TablePages Locate(const std::string& fixture, const std::string& table) {
  TablePages pages;
  auto db = jet::FileDatabase::OpenFile(jet_test::Fixture(fixture), jet::OpenMode::kReadOnly);
  EXPECT_TRUE(db.ok());
  if (!db.ok()) return pages;
  auto entry = (*db)->FindTable(table);
  EXPECT_TRUE(entry.ok());
  pages.definition = entry->table_page();
  auto layout = (*db)->ReadLayout(table);
  jet::UsageMap map;
  EXPECT_TRUE(
      jet::UsageMap::Read((*db)->pager(), (*layout)->usage_map, pages.definition, &map).ok());
  for (uint32_t p : map.pages) {
    auto page = (*db)->pager().Read(p);
    if (page.ok() && (*page)->type() == jet::PageType::kData &&
        jet::DataPage::Owner(**page) == pages.definition) {
      pages.first_data = p;
      break;
    }
  }
  return pages;
}

uint8_t* PageAt(std::vector<uint8_t>& file, uint32_t page) { return file.data() + page * 4096u; }

// The first page of `type` (and owner, for data pages) in the file, and a slot on it whose flags
// match `flags`; false when there is none.
bool FindSlot(std::vector<uint8_t>& file, uint16_t flags, uint32_t* page, uint16_t* slot) {
  for (uint32_t p = 1; p < file.size() / 4096; ++p) {
    const uint8_t* bytes = PageAt(file, p);
    if (bytes[0] != 0x01) continue;
    const uint16_t count = jet::GetU16(bytes + 0x0C);
    for (uint16_t s = 0; s < count && 0x0E + 2 * s < 4096; ++s) {
      if ((jet::GetU16(bytes + 0x0E + 2 * s) & 0xC000) == flags) {
        *page = p;
        *slot = s;
        return true;
      }
    }
  }
  return false;
}

constexpr uint32_t kAnyPage = 0xFFFFFFFF;

struct DamageCase {
  const char* name;
  const char* fixture;
  // Damages the file; returns the page the message must name (kAnyPage: some page).
  std::function<uint32_t(std::vector<uint8_t>&, const TablePages&)> damage;
  const char* says;  // more of the message
};

TEST(DamagedFile, EachDamageIsReportedWithItsPage) {
  REQUIRE_FIXTURES();
  const TablePages machine = Locate("ostrevan-small.mdb", "MACHINE");
  ASSERT_NE(machine.first_data, 0u);
  const DamageCase cases[] = {
      {"row offset past the page", "ostrevan-small.mdb",
       [](auto& f, const TablePages& t) {
         jet::PutU16(PageAt(f, t.first_data) + 0x0E + 2, 0x1F00);
         return t.first_data;
       },
       "impossible bounds"},
      {"more rows than fit on the page", "ostrevan-small.mdb",
       [](auto& f, const TablePages& t) {
         jet::PutU16(PageAt(f, t.first_data) + 0x0C, 3000);
         return t.first_data;
       },
       "rows"},
      {"row claims more columns than it has bytes", "ostrevan-small.mdb",
       [](auto& f, const TablePages& t) {
         uint8_t* page = PageAt(f, t.first_data);
         jet::PutU16(page + (jet::GetU16(page + 0x0E) & 0x1FFF), 0xFFFF);
         return t.first_data;
       },
       "column counts"},
      {"usage map pointer past the file", "ostrevan-small.mdb",
       [](auto& f, const TablePages& t) {
         jet::PutU32(PageAt(f, t.definition) + 0x37, 0xFFFFFF00u);
         return t.definition;
       },
       "outside the file"},
      {"definition chain loops", "ostrevan-small.mdb",
       [](auto& f, const TablePages& t) {
         jet::PutU32(PageAt(f, t.definition) + 0x04, t.definition);
         return t.definition;
       },
       "loops"},
      {"definition without columns", "ostrevan-small.mdb",
       [](auto& f, const TablePages& t) {
         jet::PutU16(PageAt(f, t.definition) + 0x2D, 0);
         return t.definition;
       },
       "0 columns"},
      {"file cut short", "ostrevan-small.mdb",
       [](auto& f, const TablePages& t) {
         f.resize(t.first_data * 4096u);
         return kAnyPage;
       },
       "outside the file"},
      {"overflow row points past the file", "indexTestV2000.mdb",
       [](auto& f, const TablePages&) {
         uint32_t page = 0;
         uint16_t slot = 0;
         EXPECT_TRUE(FindSlot(f, 0x4000, &page, &slot));
         uint8_t* bytes = PageAt(f, page);
         jet::PutU32(bytes + (jet::GetU16(bytes + 0x0E + 2 * slot) & 0x1FFF), 0xFFFFFF00u);
         return page;
       },
       "overflow row"},
      {"long value pages lose their rows", "test2V2000.mdb",
       [](auto& f, const TablePages&) {
         for (uint32_t p = 1; p < f.size() / 4096; ++p) {
           uint8_t* bytes = PageAt(f, p);
           if (bytes[0] == 0x01 && std::memcmp(bytes + 4, "LVAL", 4) == 0)
             jet::PutU16(bytes + 0x0C, 0);
         }
         // The first row with a long value is reported (the catalog has some, too).
         return kAnyPage;
       },
       "long value"},
  };
  jet_test::ScratchDir dir;
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = jet_test::ReadFileBytes(jet_test::Fixture(c.fixture));
    const uint32_t page = c.damage(bytes, machine);
    const std::string path = dir.File("damaged.mdb");
    jet_test::WriteFileBytes(path, bytes);
    const jet::Status status = ReadEverything(path);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.code(), ErrorCode::kCorrupt) << status.message();
    EXPECT_NE(status.message().find(path), std::string::npos) << status.message();
    if (page == kAnyPage) {
      EXPECT_TRUE(std::regex_search(status.message(), std::regex(": page [0-9]+: ")))
          << status.message();
    } else {
      EXPECT_NE(status.message().find("page " + std::to_string(page)), std::string::npos)
          << status.message();
    }
    EXPECT_NE(status.message().find(c.says), std::string::npos) << status.message();
  }
}

}  // namespace
