// Rows whose indexed text holds a character the engine cannot key (beyond U+00FF, as a file
// written elsewhere may hold): their other columns can be changed, they can be deleted, and
// check's notes count their entries as not verified rather than passing them silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jet_test_support.h"

namespace {

using jet::ColumnType;
using jet::Value;

// A file whose table Fruit holds, in its indexed column Name, "Ki" U+0100 "wi" in row 2 (and
// "Pe" U+0100 "ar" in row 3), with the index entries the engine wrote for "Kiwi" and "Pear":
// the engine writes those rows with U+0000 in place of U+0100 (which the key leaves out and
// which keeps the text two bytes a character), and the bytes are then changed in the file.
std::string FileWithUnkeyableRows(const jet_test::ScratchDir& dir) {
  const std::string path = dir.File("fruit.mdb");
  jet::TableSpec table;
  table.name = "Fruit";
  table.columns = {{"Ident", ColumnType::kLong},
                   {"Name", ColumnType::kText, 40},
                   {"Note", ColumnType::kText, 40}};
  table.indexes = {{"PrimaryKey", {"Ident"}, true, true}, {"NameIndex", {"Name"}, false, false}};
  {
    auto db = jet::Database::Create(path, {table});
    EXPECT_TRUE(db.ok()) << db.status().message();
    if (!db.ok()) return path;
    const std::vector<std::string> texts = {"Apple", std::string("Ki\0wi", 5),
                                            std::string("Pe\0ar", 5), "Quince"};
    for (size_t i = 0; i < texts.size(); ++i) {
      auto id = (*db)->Insert("Fruit", {{"Ident", Value::Int(static_cast<int64_t>(i) + 1)},
                                        {"Name", Value::Text(texts[i])},
                                        {"Note", Value::Text("n")}});
      EXPECT_TRUE(id.ok()) << id.status().message();
    }
  }
  std::vector<uint8_t> bytes = jet_test::ReadFileBytes(path);
  for (const std::string& stored :
       {std::string("K\0i\0\0\0w\0i\0", 10), std::string("P\0e\0\0\0a\0r\0", 10)}) {
    auto at = std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end());
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end()) at[5] = 0x01;  // U+0000 becomes U+0100
  }
  jet_test::WriteFileBytes(path, bytes);
  return path;
}

// Check's faults, then its notes, each line marked as which.
std::vector<std::string> Faults(const std::string& path) {
  auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
  EXPECT_TRUE(db.ok());
  std::vector<std::string> notes;
  auto faults = (*db)->Check(&notes);
  EXPECT_TRUE(faults.ok());
  std::vector<std::string> lines;
  for (const auto& f : *faults) lines.push_back("fault: " + f);
  for (const auto& n : notes) lines.push_back("note: " + n);
  return lines;
}

std::vector<std::string> Names(jet::Database& db) {
  std::vector<std::string> names;
  auto cursor = db.OpenCursor("Fruit");
  EXPECT_TRUE(cursor.ok());
  for (jet::Status s = (*cursor)->MoveFirst(); s.ok() && !(*cursor)->at_end();
       s = (*cursor)->MoveNext()) {
    names.push_back((*cursor)->Get(1)->text());
  }
  return names;
}

TEST(RowsBeyondKnownKeys, CanBeChangedAndDeletedAndCheckCountsThem) {
  jet_test::ScratchDir dir;
  const std::string path = FileWithUnkeyableRows(dir);
  const std::vector<std::string> before = Faults(path);
  ASSERT_EQ(before.size(), 1u) << (before.empty() ? "" : before[0]);
  EXPECT_EQ(before[0].rfind("note: ", 0), 0u) << before[0];
  EXPECT_NE(before[0].find("index NameIndex: 2 entries could not be verified"), std::string::npos)
      << before[0];
  EXPECT_NE(before[0].find("U+0100"), std::string::npos) << before[0];

  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok());
  auto row = [&](int n) {
    auto cursor = (*db)->OpenCursor("Fruit");
    EXPECT_TRUE(cursor.ok() && (*cursor)->MoveFirst().ok());
    for (int i = 1; i < n; ++i) EXPECT_TRUE((*cursor)->MoveNext().ok());
    return (*cursor)->row_id();
  };
  // A column no index holds, and an indexed column set to the value it has: no index moves.
  ASSERT_TRUE((*db)->Update("Fruit", row(2), {{"Note", Value::Text("changed")}}).ok());
  ASSERT_TRUE((*db)
                  ->Update("Fruit", row(2),
                           {{"Name", Value::Text("Ki\xC4\x80wi")}, {"Ident", Value::Int(2)}})
                  .ok());
  EXPECT_EQ(Faults(path), before);
  // The key column of another index changes: that index moves, NameIndex stays.
  ASSERT_TRUE((*db)->Update("Fruit", row(2), {{"Ident", Value::Int(20)}}).ok());
  EXPECT_EQ(Faults(path), before);
  // The text itself changes: its entry is found by its row and replaced by the new key.
  ASSERT_TRUE((*db)->Update("Fruit", row(2), {{"Name", Value::Text("Kiwi")}}).ok());
  const std::vector<std::string> one_left = Faults(path);
  ASSERT_EQ(one_left.size(), 1u);
  EXPECT_NE(one_left[0].find("1 entry could not be verified"), std::string::npos) << one_left[0];
  // A new text beyond the known characters is refused, saying the row is not changed.
  jet::Status refused = (*db)->Update("Fruit", row(1), {{"Name", Value::Text("\xC4\x80pple")}});
  EXPECT_EQ(refused.code(), jet::ErrorCode::kUnsupported);
  EXPECT_NE(refused.message().find("the row is not changed"), std::string::npos)
      << refused.message();
  // The other such row is deleted.
  ASSERT_TRUE((*db)->Delete("Fruit", row(3)).ok());
  EXPECT_TRUE(Faults(path).empty()) << Faults(path)[0];
  EXPECT_EQ(Names(**db), (std::vector<std::string>{"Apple", "Kiwi", "Quince"}));
}

}  // namespace
