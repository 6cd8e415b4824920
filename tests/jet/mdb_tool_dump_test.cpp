// ostrevan-mdb dump, run as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/database.h"
#include "jet_test_support.h"

namespace {

TEST(MdbToolDump, WholeNumbersAndBooleansAtTheirLimits) {
  jet_test::ScratchDir dir;
  const std::string path = dir.File("numbers.mdb");
  using T = jet::ColumnType;
  jet::TableSpec table{
      "N", {{"B", T::kByte}, {"I", T::kInteger}, {"L", T::kLong}, {"F", T::kBoolean}}, {}};
  auto db = jet::Database::Create(path, {table});
  ASSERT_TRUE(db.ok()) << db.status().message();
  using V = jet::Value;
  const std::vector<jet::NamedValues> rows = {
      {{"B", V::Int(0)},
       {"I", V::Int(-32768)},
       {"L", V::Int(-2147483647 - 1)},
       {"F", V::Bool(true)}},
      {{"B", V::Int(255)}, {"I", V::Int(32767)}, {"L", V::Int(2147483647)}, {"F", V::Bool(false)}},
      {{"B", V::Int(9)}, {"I", V::Int(-9)}, {"L", V::Int(99)}},
      {{"B", V::Int(10)}, {"I", V::Int(100)}, {"L", V::Int(-100)}},
      {},
  };
  // More rows than one block of the dump, so that blocks and pages change in between.
  std::vector<jet::NamedValues> all;
  for (int k = 0; k < 300; ++k) all.insert(all.end(), rows.begin(), rows.end());
  ASSERT_TRUE((*db)->InsertMany("N", all).ok());
  db->reset();
  std::string want = "[\"B\",\"I\",\"L\",\"F\"]\n";
  for (int k = 0; k < 300; ++k) {
    want +=
        "[0,-32768,-2147483648,true]\n[255,32767,2147483647,false]\n[9,-9,99,false]\n"
        "[10,100,-100,false]\n[null,null,null,false]\n";
  }
  int status = -1;
  const std::string out = jet_test::RunProgram(jet_test::BuiltProgram("jet/ostrevan-mdb"),
                                               {"dump", path, "N"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(out == want) << out.substr(0, 400);
}

}  // namespace
