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

// Every length of a number's text, on both sides of each power of ten and of zero: the dump
// writes numbers of up to five digits another way than longer ones, and blocks of small numbers
// another way again.
TEST(MdbToolDump, NumbersOnEitherSideOfEachPowerOfTen) {
  jet_test::ScratchDir dir;
  const std::string path = dir.File("powers.mdb");
  using T = jet::ColumnType;
  jet::TableSpec table{"P", {{"I", T::kInteger}, {"L", T::kLong}}, {}};
  auto db = jet::Database::Create(path, {table});
  ASSERT_TRUE(db.ok()) << db.status().message();
  std::vector<int64_t> longs = {0, 2147483647, -2147483647 - 1};
  for (int64_t power = 1; power <= 1000000000; power *= 10) {
    for (int64_t v : {power - 1, power, power + 1}) longs.insert(longs.end(), {v, -v});
  }
  std::vector<jet::NamedValues> rows;
  std::string want = "[\"I\",\"L\"]\n";
  for (size_t k = 0; k < longs.size(); ++k) {
    // The Integer column takes the values that fit it, and its limits in turn.
    const int64_t small = longs[k] >= -32768 && longs[k] <= 32767 ? longs[k]
                          : k % 2 == 0                            ? 32767
                                                                  : -32768;
    rows.push_back({{"I", jet::Value::Int(small)}, {"L", jet::Value::Int(longs[k])}});
    want.append("[").append(std::to_string(small)).append(",").append(std::to_string(longs[k]));
    want += "]\n";
  }
  // Then stretches of several of the dump's writing blocks (128 rows) each: small numbers
  // without nulls, with some, numbers of up to five digits, and a block where a longer number
  // comes last. Each block of each column is written its own way.
  for (int k = 0; k < 1600; ++k) {
    const bool null = k >= 512 && k < 1024 && k % 7 == 0;
    const int64_t i = k == 1599 ? 10000 : (k * 37) % 8000;
    const int64_t l = k < 1024 ? 7999 - i : (k * 7919) % 65536 + (k == 1599 ? 100000 : 0);
    rows.push_back(
        {{"I", null ? jet::Value::Null() : jet::Value::Int(i)}, {"L", jet::Value::Int(l)}});
    want.append("[").append(null ? std::string("null") : std::to_string(i)).append(",");
    want.append(std::to_string(l)).append("]\n");
  }
  ASSERT_TRUE((*db)->InsertMany("P", rows).ok());
  db->reset();
  int status = -1;
  const std::string out = jet_test::RunProgram(jet_test::BuiltProgram("jet/ostrevan-mdb"),
                                               {"dump", path, "P"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, want);
}

// Rows of one value and of more values than the dump puts together in unrolled code (up to
// eight), with nulls, Booleans and numbers too long for a piece among them.
TEST(MdbToolDump, RowsOfOneAndOfManyValues) {
  jet_test::ScratchDir dir;
  for (const int width : {1, 9}) {
    const std::string path = dir.File("wide" + std::to_string(width) + ".mdb");
    jet::TableSpec table{"W", {}, {}};
    std::string want = "[";
    for (int c = 0; c < width; ++c) {
      const std::string name = std::string("C").append(std::to_string(c));
      table.columns.push_back({name, c == 4 ? jet::ColumnType::kBoolean : jet::ColumnType::kLong});
      want += (c > 0 ? ",\"" : "\"") + name + "\"";
    }
    want += "]\n";
    auto db = jet::Database::Create(path, {table});
    ASSERT_TRUE(db.ok()) << db.status().message();
    std::vector<jet::NamedValues> rows;
    for (int k = 0; k < 700; ++k) {
      jet::NamedValues row;
      std::string line = "[";
      for (int c = 0; c < width; ++c) {
        const std::string name = std::string("C").append(std::to_string(c));
        if (c > 0) line += ",";
        if (c == 4) {
          row.push_back({name, jet::Value::Bool(k % 3 == 0)});
          line += k % 3 == 0 ? "true" : "false";
        } else if ((k + c) % 11 == 0) {
          line += "null";  // not given: null
        } else {
          const int64_t v = (int64_t{k} * 7919 + c * 104729) % 400000 - 200000;
          row.push_back({name, jet::Value::Int(v)});
          line += std::to_string(v);
        }
      }
      rows.push_back(row);
      want += line + "]\n";
    }
    ASSERT_TRUE((*db)->InsertMany("W", rows).ok());
    db->reset();
    int status = -1;
    const std::string out = jet_test::RunProgram(jet_test::BuiltProgram("jet/ostrevan-mdb"),
                                                 {"dump", path, "W"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, want) << width << " columns";
  }
}

}  // namespace
