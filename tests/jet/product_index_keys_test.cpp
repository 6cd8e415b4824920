// The keys the engine builds equal the index entries the product itself stored: every entry of
// every index of the real files (the sort-order file holds every character U+0000 to U+00FF in
// ascending and descending text indexes, and ascending and descending indexes of every other
// kind the product indexes), built from the row the entry points to.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "format/index_key.h"
#include "index_entries.h"
#include "jet_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string Show(const std::vector<jet::Value>& values) {
  std::string out;
  for (const jet::Value& v : values) {
    if (!out.empty()) out += ", ";
    switch (v.kind()) {
      case jet::Value::Kind::kNull:
        out += "null";
        break;
      case jet::Value::Kind::kGuid:
      case jet::Value::Kind::kBytes:
        out += "0x" + Hex(v.text());
        break;
      case jet::Value::Kind::kText:
        out += "\"" + v.text() + "\" (" + Hex(v.text()) + ")";
        break;
      case jet::Value::Kind::kDecimal:
        out += v.text();
        break;
      case jet::Value::Kind::kDouble:
      case jet::Value::Kind::kDateTime:
        out += std::to_string(v.double_value());
        break;
      default:
        out += std::to_string(v.int_value());
        break;
    }
  }
  return out;
}

// Every entry's key, built from its row, against what is stored; returns the tables seen.
// Entries of texts the engine refuses to key (a character beyond U+00FF) are counted in
// *refused when it is given, and are failures otherwise.
std::set<std::string> ExpectKeysAsStored(const std::string& file, int* refused = nullptr) {
  std::vector<std::string> faults;
  const auto entries = jet_test::WalkIndexEntries(file, &faults);
  EXPECT_TRUE(faults.empty()) << file << ": " << faults.front();
  std::set<std::string> tables;
  int shown = 0;
  for (const auto& e : entries) {
    tables.insert(e.table);
    const std::string where = file + " " + e.table + "." + e.index + " (" + e.directions + ")";
    if (e.values.empty()) {
      ADD_FAILURE() << where << ": entry for a row the table does not hold";
    } else if (!e.built.ok() && refused != nullptr &&
               e.built.status().code() == jet::ErrorCode::kUnsupported) {
      ++*refused;
    } else if (!e.built.ok()) {
      ADD_FAILURE() << where << ": no key for " << Show(e.values) << ": "
                    << e.built.status().message();
    } else if (*e.built != e.stored.key && shown++ < 20) {
      ADD_FAILURE() << where << ": " << Show(e.values) << "\n  stored " << Hex(e.stored.key)
                    << "\n  built  " << Hex(*e.built);
    }
  }
  return tables;
}

std::string SortOrderFile();

TEST(ProductIndexKeys, EveryEntryOfTheSortOrderFileIsBuiltAsStored) {
  const std::string file = SortOrderFile();
  if (!fs::exists(file)) GTEST_SKIP() << "fixture not found at " << file;
  const std::set<std::string> tables = ExpectKeysAsStored(file);
  // Both directions of every kind: text (every character), whole numbers, floating point,
  // dates, Decimal, Currency, Yes/No, memo, text with Long Integer, Replication ID.
  EXPECT_EQ(tables.size(), 28u);
  EXPECT_TRUE(tables.count("Table1") && tables.count("Table1_desc") &&
              tables.count("Table13_desc"));
}

TEST(ProductIndexKeys, EveryEntryOfTheOtherRealFilesIsBuiltAsStored) {
  REQUIRE_FIXTURES();
  int files = 0;
  for (const auto& f : fs::directory_iterator(jet_test::FixtureDir())) {
    if (f.path().extension() != ".mdb") continue;
    ExpectKeysAsStored(f.path().string());
    ++files;
  }
  EXPECT_GE(files, 9);
}

// The product's entries for longer texts: one holding every character U+0001 to U+00FF in a
// row (the letters that sort as two among accented letters, dozens of specials before them),
// short texts of accents and specials; and two text indexes beside a free page map of the
// reference kind. The texts in Cyrillic, Greek and Japanese are the three the engine refuses.
TEST(ProductIndexKeys, EveryEntryOfTheAccessWrittenFilesIsBuiltAsStored) {
  const fs::path dir = fs::path(OSTREVAN_SHARED_DIR) / "fixtures/access-written";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "fixtures not found at " << dir;
  int refused = 0;
  for (const char* name : {"testUnicodeCompV2003.mdb", "testRefGlobalV2000.mdb"}) {
    EXPECT_FALSE(ExpectKeysAsStored((dir / name).string(), &refused).empty()) << name;
  }
  EXPECT_EQ(refused, 3);
}

std::string SortOrderFile() {
  return (fs::path(OSTREVAN_SHARED_DIR) / "fixtures/sort-order/testIndexCodesV2000.mdb").string();
}

// Rows of every indexed kind inserted, changed and deleted in the product's tables: each index
// stays in step with its rows (check finds nothing the file did not hold before), and every
// entry is still the key built from its row.
TEST(ProductIndexKeys, TablesIndexingEveryKindAreWritten) {
  if (!fs::exists(SortOrderFile())) GTEST_SKIP() << "fixture not found at " << SortOrderFile();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("sort-order.mdb");
  fs::copy_file(SortOrderFile(), path);
  using jet::Value;
  struct Case {
    const char* table;
    Value inserted, changed;
  } cases[] = {
      {"Table10", Value::Bool(true), Value::Bool(false)},
      {"Table11", Value::Text("Kiwi-Straße, " + std::string(300, 'k') + " é"), Value::Text("Ærø")},
      {"Table12", Value::Text("Widget 40"), Value::Text("widget-40")},
      {"Table13", Value::Null(), Value::Text("{01234567-89AB-CDEF-0123-456789ABCDEF}")},
      {"Table7", Value::Text("-12.5"), Value::Text("99999.0000000001")},
      {"Table9", Value::Int(200), Value::Int(0)},
  };
  std::vector<std::string> before;
  {
    auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
    ASSERT_TRUE(db.ok());
    before = *(*db)->Check();
  }
  {
    auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok()) << db.status().message();
    for (const Case& c : cases) {
      for (const std::string suffix : {"", "_desc"}) {
        const std::string table = std::string(c.table) + suffix;
        if (table == "Table12_desc") continue;  // the compound tables are named otherwise
        auto def = (*db)->GetTable(table);
        ASSERT_TRUE(def.ok()) << table;
        EXPECT_TRUE(def->writable) << table << ": " << def->read_only_reason;
        const std::string key = def->columns[0].name, data = def->columns[1].name;
        jet::NamedValues row = {{key, Value::Text("new")}};
        if (!c.inserted.is_null()) row.push_back({data, c.inserted});
        auto id = (*db)->Insert(table, row);
        ASSERT_TRUE(id.ok()) << table << ": " << id.status().message();
        jet::Status s = (*db)->Update(table, *id, {{data, c.changed}});
        EXPECT_TRUE(s.ok()) << table << ": " << s.message();
        auto cursor = (*db)->OpenCursor(table);
        ASSERT_TRUE(cursor.ok() && (*cursor)->MoveFirst().ok());
        s = (*db)->Delete(table, (*cursor)->row_id());
        EXPECT_TRUE(s.ok()) << table << ": " << s.message();
      }
    }
    EXPECT_EQ(*(*db)->Check(), before);
  }
  ExpectKeysAsStored(path);
}

// Beyond U+00FF no file shows the product's keys: such a text is refused, naming the column,
// the character and its code.
TEST(ProductIndexKeys, CharactersBeyondTheKnownRangeAreRefused) {
  for (const char* text : {"Ā", "AA\xE2\x82\xAC", "\xF0\x9F\x99\x82 x"}) {
    auto key = jet::EncodeIndexKey({jet::KeyColumn{jet::ColumnType::kText, true, "Name"}},
                                   {jet::Value::Text(text)});
    ASSERT_FALSE(key.ok()) << text;
    EXPECT_EQ(key.status().code(), jet::ErrorCode::kUnsupported);
    EXPECT_NE(key.status().message().find("column Name: the character"), std::string::npos);
    EXPECT_NE(key.status().message().find("(U+"), std::string::npos) << key.status().message();
  }
  // The last known character and a memo of any length are keyed.
  EXPECT_TRUE(jet::EncodeIndexKey({jet::KeyColumn{jet::ColumnType::kMemo, false, "Note"}},
                                  {jet::Value::Text(std::string(2000, 'a') + "\xC3\xBF")})
                  .ok());
}

}  // namespace
