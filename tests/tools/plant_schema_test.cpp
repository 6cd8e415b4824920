// The plant schema, created by `ostrevan-initdb --empty`, reads back in the engine as it is
// defined: every table, column kind and size, and every key and index.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "jet/database.h"
#include "jet/jet_test_support.h"
#include "schema/ostrevan_schema.h"

namespace fs = std::filesystem;

namespace {

class PlantSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("plant_schema_" + std::to_string(jet::platform::ProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  int InitDbEmpty(const std::string& path) {
    int code = -1;
    (void)jet_test::RunProgram(jet_test::BuiltProgram("tools/ostrevan-initdb"), {"--empty", path},
                               &code);
    return code;
  }
};

TEST_F(PlantSchemaTest, CreateCommandMakesTheSchemaAndRefusesAnExistingFile) {
  const std::string path = (dir_ / "plant.mdb").string();
  ASSERT_EQ(InitDbEmpty(path), 0);

  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok()) << db.status().message();
  auto names = (*db)->TableNames();
  ASSERT_TRUE(names.ok());
  const std::vector<jet::TableSpec> wanted_tables = schema::PlantTables();
  ASSERT_EQ(names->size(), wanted_tables.size());
  for (size_t t = 0; t < wanted_tables.size(); ++t) {
    const jet::TableSpec& wanted = wanted_tables[t];
    EXPECT_EQ((*names)[t], wanted.name);
    auto def = (*db)->GetTable(wanted.name);
    ASSERT_TRUE(def.ok()) << def.status().message();
    EXPECT_TRUE(def->writable) << wanted.name << ": " << def->read_only_reason;
    EXPECT_EQ(def->row_count, 0u);
    ASSERT_EQ(def->columns.size(), wanted.columns.size()) << wanted.name;
    for (size_t c = 0; c < wanted.columns.size(); ++c) {
      const jet::ColumnDef& col = def->columns[c];
      EXPECT_EQ(col.name, wanted.columns[c].name) << wanted.name;
      EXPECT_EQ(col.type, wanted.columns[c].type) << wanted.name << "." << col.name;
      if (col.type == jet::ColumnType::kText) {
        EXPECT_EQ(col.size, 2 * wanted.columns[c].size);
      }
    }
    ASSERT_EQ(def->indexes.size(), wanted.indexes.size()) << wanted.name;
    for (const jet::IndexSpec& is : wanted.indexes) {
      const jet::IndexDef* found = nullptr;
      for (const jet::IndexDef& d : def->indexes)
        if (d.name == is.name) found = &d;
      ASSERT_NE(found, nullptr) << wanted.name << " lacks index " << is.name;
      EXPECT_EQ(found->primary, is.primary) << wanted.name << "." << is.name;
      EXPECT_EQ(found->unique, is.unique) << wanted.name << "." << is.name;
      ASSERT_EQ(found->columns.size(), is.columns.size());
      for (size_t k = 0; k < is.columns.size(); ++k)
        EXPECT_EQ(def->columns[found->columns[k].column].name, is.columns[k]);
    }
  }

  db.value().reset();
  std::stringstream before;
  before << std::ifstream(path, std::ios::binary).rdbuf();
  EXPECT_NE(InitDbEmpty(path), 0);
  std::stringstream after;
  after << std::ifstream(path, std::ios::binary).rdbuf();
  EXPECT_EQ(before.str(), after.str());
}

}  // namespace
