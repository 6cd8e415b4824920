// Index keys: the bytes real files hold for known values, and byte order equal to value order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/index_key.h"

namespace jet {
namespace {

// Tests the index key encoder from three sides: exact bytes for known values, byte order that
// agrees with value order, and refusal of what it cannot encode. Bytes writes the expected keys as
// literals, zero bytes included, and Key encodes a single value as a one-column key. The exact
// cases pin the format, while the order test covers more kinds and also descending columns.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// A failed encoding is recorded as a test failure and gives an empty string, so the caller's
// comparison still runs. The refusal test calls the encoder directly because there an error is the
// expected result.
std::string Key(ColumnType type, const Value& v, bool ascending = true) {
  auto key = EncodeIndexKey({KeyColumn{type, ascending, "c"}}, {v});
  EXPECT_TRUE(key.ok()) << key.status().message();
  return key.ok() ? *key : std::string();
}

// Keys copied from index pages written by the database product and by another engine.
TEST(IndexKey, MatchesKeysStoredInRealFiles) {
  // Integers are stored high byte first with the sign bit flipped, after a leading 0x7f: 327 is
  // 0x0147, which becomes 0x8147 and is stored as 81 47. Null is the single byte 00, with nothing
  // after it. Text keys here end in 01 00, and a letter has the same byte in either case, as the L
  // of CELL and the l of Table1 show.
  struct Case {
    ColumnType type;
    Value value;
    std::string stored;
  } cases[] = {
      {ColumnType::kInteger, Value::Int(1), Bytes({0x7f, 0x80, 0x01})},
      {ColumnType::kInteger, Value::Int(327), Bytes({0x7f, 0x81, 0x47})},
      {ColumnType::kLong, Value::Int(0x0F000000), Bytes({0x7f, 0x8f, 0x00, 0x00, 0x00})},
      {ColumnType::kLong, Value::Int(6), Bytes({0x7f, 0x80, 0x00, 0x00, 0x06})},
      {ColumnType::kText, Value::Text("CELL"), Bytes({0x7f, 0x4d, 0x51, 0x5e, 0x5e, 0x01, 0x00})},
      {ColumnType::kText, Value::Text("Table1"),
       Bytes({0x7f, 0x6d, 0x4a, 0x4c, 0x5e, 0x51, 0x38, 0x01, 0x00})},
      {ColumnType::kText, Value::Text("MSysNavPaneGroups"),
       Bytes({0x7f, 0x60, 0x6b, 0x76, 0x6b, 0x62, 0x4a, 0x71, 0x66, 0x4a,
              0x62, 0x51, 0x55, 0x69, 0x64, 0x6f, 0x66, 0x6b, 0x01, 0x00})},
      {ColumnType::kText, Value::Text("PROCESS_PLAN"),
       Bytes({0x7f, 0x66, 0x69, 0x64, 0x4d, 0x51, 0x6b, 0x6b, 0x2b, 0x03, 0x66, 0x5e, 0x4a, 0x62,
              0x01, 0x00})},
      {ColumnType::kText, Value::Text("CORE USER"),
       Bytes({0x7f, 0x4d, 0x64, 0x69, 0x51, 0x07, 0x6f, 0x6b, 0x51, 0x69, 0x01, 0x00})},
      {ColumnType::kInteger, Value::Null(), Bytes({0x00})},
  };
  for (const auto& c : cases) EXPECT_EQ(Key(c.type, c.value), c.stored);
}

// Each list must be strictly ascending, because neighbours are compared with a strict less-than;
// two values with equal keys would fail. Comparing neighbours is enough, since the order carries
// over to the rest of the list. The text list mixes cases, so a plain comparison of character
// codes, which puts AB before a, would not pass.
TEST(IndexKey, ByteOrderFollowsValueOrder) {
  struct Kind {
    ColumnType type;
    std::vector<Value> ascending_values;
  } kinds[] = {
      {ColumnType::kInteger,
       {Value::Null(), Value::Int(-32768), Value::Int(-1), Value::Int(0), Value::Int(1),
        Value::Int(255), Value::Int(256), Value::Int(32767)}},
      {ColumnType::kLong,
       {Value::Int(-2147483647 - 1), Value::Int(-65536), Value::Int(-1), Value::Int(0),
        Value::Int(70000), Value::Int(2147483647)}},
      {ColumnType::kByte,
       {Value::Null(), Value::Int(0), Value::Int(127), Value::Int(128), Value::Int(255)}},
      {ColumnType::kDouble,
       {Value::Double(-1e300), Value::Double(-2.5), Value::Double(-0.001), Value::Double(0.0),
        Value::Double(1e-300), Value::Double(0.05), Value::Double(3.0), Value::Double(1e300)}},
      {ColumnType::kSingle,
       {Value::Double(-3.5), Value::Double(-0.25), Value::Double(0.25), Value::Double(2)}},
      {ColumnType::kCurrency,
       {Value::Currency(-50000), Value::Currency(-1), Value::Currency(0), Value::Currency(10000)}},
      {ColumnType::kText,
       {Value::Text(""), Value::Text("a"), Value::Text("AB"), Value::Text("abc"), Value::Text("b"),
        Value::Text("Table1"), Value::Text("table2"), Value::Text("y")}},
  };
  for (const auto& kind : kinds) {
    // A descending column must reverse the whole order, null included: it comes first when
    // ascending and last when descending.
    for (bool ascending : {true, false}) {
      for (size_t i = 1; i < kind.ascending_values.size(); ++i) {
        // std::string compares its characters as unsigned bytes, so 0x80 and above sort after
        // 0x7f, as the key format needs.
        const std::string lower = Key(kind.type, kind.ascending_values[i - 1], ascending);
        const std::string higher = Key(kind.type, kind.ascending_values[i], ascending);
        if (ascending)
          EXPECT_LT(lower, higher) << "kind " << int(kind.type) << " at " << i;
        else
          EXPECT_GT(lower, higher) << "kind " << int(kind.type) << " at " << i;
      }
    }
  }
}

// A letter that sorts as two (U+00DF "ss", U+00E6 "ae", U+00FE "th", and the capitals) gives
// two weights but takes one place: one accent byte, and one step in the positions of the
// specials after it. The accents of the first two are those of the product's entry for its text
// of every character U+0001 to U+00FF; the last is the key another engine builds, one that
// rebuilds every entry of the product's files.
TEST(IndexKey, LettersThatSortAsTwoTakeOnePlace) {
  struct Case {
    const char* text;
    std::string key;
  } cases[] = {
      {"\xC3\x85\xC3\x86\xC3\x87",  // ÅÆÇ
       Bytes({0x7f, 0x4a, 0x4a, 0x51, 0x4d, 0x01, 0x1a, 0x02, 0x1c, 0x00})},
      {"\xC3\x9D\xC3\x9E\xC3\x9F\xC3\xA0",  // ÝÞßà
       Bytes({0x7f, 0x76, 0x6d, 0x57, 0x6b, 0x6b, 0x4a, 0x01, 0x0e, 0x02, 0x02, 0x0f, 0x00})},
      // '&', U+008C, 'æ', 'Ú', U+008A, 'ð', 'ó'
      {"&\xC2\x8C\xC3\xA6\xC3\x9A\xC2\x8A\xC3\xB0\xC3\xB3",
       Bytes({0x7f, 0x12, 0x4a, 0x51, 0x6f, 0x4f, 0x64, 0x01, 0x02, 0x02, 0x0e, 0x68, 0x0e,
              0x01, 0x01, 0x01, 0x80, 0x0b, 0x06, 0x2a, 0x80, 0x13, 0x06, 0x28, 0x00})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Key(ColumnType::kText, Value::Text(c.text)), c.key) << c.text;
}

// Equal keys mean that an index cannot tell these two texts apart, so a lookup by key for one also
// matches the other.
TEST(IndexKey, TextIgnoresCaseAndTrailingBlanks) {
  EXPECT_EQ(Key(ColumnType::kText, Value::Text("Cell ")),
            Key(ColumnType::kText, Value::Text("CELL")));
}

// A character without a known place in the order gives an error instead of a key that would sort
// wrongly. The message must name the column, since a key can have several.
TEST(IndexKey, RefusesWhatItCannotPlace) {
  auto unknown = EncodeIndexKey({KeyColumn{ColumnType::kText, true, "NAME"}}, {Value::Text("Kō")});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.status().code(), ErrorCode::kUnsupported);
  EXPECT_NE(unknown.status().message().find("NAME"), std::string::npos);
  auto guid = EncodeIndexKey({KeyColumn{ColumnType::kGuid, true, "G"}}, {Value::Text("x")});
  EXPECT_FALSE(guid.ok());
  auto binary = EncodeIndexKey({KeyColumn{ColumnType::kBinary, true, "B"}}, {Value::Bytes("x")});
  ASSERT_FALSE(binary.ok());
  EXPECT_EQ(binary.status().code(), ErrorCode::kUnsupported);
}

}  // namespace
}  // namespace jet
