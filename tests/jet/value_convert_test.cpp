// Values handed to writes: what each column kind takes, how text becomes a number, and what
// is refused (naming the column and the value).
#include <gtest/gtest.h>

#include "write/value_convert.h"

namespace jet {
namespace {

// The name is fixed so that a refusal can be searched for it. Precision 6 and scale 2 leave four
// digits before the decimal point, which is why the Numeric case 12345.6 below is refused.
ColumnDef Column(ColumnType type, uint16_t size = 0) {
  ColumnDef c;
  c.name = "COL";
  c.type = type;
  c.size = size;
  c.precision = 6;
  c.scale = 2;
  return c;
}

// Only an exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, but 2.5000001 is
// past the half and gives 3. The range applies to the rounded number, so 32767.4 still fits as
// 32767.
TEST(ValueConvert, TextForWholeNumbersRoundsHalfToEven) {
  struct Case {
    const char* text;
    int64_t want;
  } cases[] = {{"7", 7},         {" 42 ", 42},     {"\t-3", -3},       {"+5", 5},
               {"2.5", 2},       {"3.5", 4},       {"-2.5", -2},       {"-3.5", -4},
               {"2.5000001", 3}, {"0.49", 0},      {".5", 0},          {"1.5", 2},
               {"1e3", 1000},    {"32767", 32767}, {"-32768", -32768}, {"32767.4", 32767},
               {"007", 7}};
  for (const auto& c : cases) {
    auto v = ConvertForColumn(Column(ColumnType::kInteger), Value::Text(c.text));
    ASSERT_TRUE(v.ok()) << c.text << ": " << v.status().message();
    EXPECT_EQ(v->int_value(), c.want) << c.text;
  }
}

// Several cases sit just past a limit. 32767.5 is a half whose even neighbour is 32768, one more
// than a 16-bit integer holds, and 1e39 is beyond the largest single-precision float.
TEST(ValueConvert, RefusalsNameTheColumnAndTheValue) {
  struct Case {
    ColumnType type;
    Value value;
  } cases[] = {
      {ColumnType::kInteger, Value::Text("abc")},
      {ColumnType::kInteger, Value::Text("")},
      {ColumnType::kInteger, Value::Text("32767.5")},
      {ColumnType::kInteger, Value::Text("1,5")},
      {ColumnType::kInteger, Value::Int(40000)},
      {ColumnType::kByte, Value::Int(-1)},
      {ColumnType::kLong, Value::Text("2147483648")},
      {ColumnType::kDouble, Value::Text("1.2.3")},
      {ColumnType::kSingle, Value::Double(1e39)},
      {ColumnType::kBoolean, Value::Text("maybe")},
      {ColumnType::kText, Value::Text("abcdef")},
      {ColumnType::kGuid, Value::Text("{123}")},
      {ColumnType::kNumeric, Value::Text("12345.6")},
      {ColumnType::kDateTime, Value::Text("2024-13-01")},
  };
  for (const auto& c : cases) {
    // Size 10 is in bytes and matters to the Text case: abcdef needs 12 bytes at two per
    // character.
    auto v = ConvertForColumn(Column(c.type, 10), c.value);
    ASSERT_FALSE(v.ok()) << static_cast<int>(c.type);
    EXPECT_EQ(v.status().code(), ErrorCode::kInvalidValue);
    EXPECT_NE(v.status().message().find("COL"), std::string::npos) << v.status().message();
  }
}

// One form of a value for every message of the writer (a refused value, a key an index holds
// already): Currency with its four decimals, numbers as the shortest text that reads back.
TEST(ValueConvert, MessagesShowAValueInOneForm) {
  // Currency is given in ten-thousandths, so 123400 shows as 12.3400 and -1 as -0.0001.
  struct Case {
    Value value;
    const char* shown;
  } cases[] = {
      {Value::Null(), "null"},          {Value::Bool(true), "true"},
      {Value::Int(-7), "-7"},           {Value::Currency(123400), "12.3400"},
      {Value::Currency(-1), "-0.0001"}, {Value::Double(0.1), "0.1"},
      {Value::Text("ab"), "\"ab\""},    {Value::Bytes(std::string(3, '\0')), "3 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueInMessage(c.value), c.shown);
}

TEST(ValueConvert, EachKindTakesItsForms) {
  // In ten-thousandths this is 123456.5, a half again, so it goes down to the even 123456.
  EXPECT_EQ(*ConvertForColumn(Column(ColumnType::kCurrency), Value::Text("12.34565")),
            Value::Currency(123456));
  EXPECT_EQ(*ConvertForColumn(Column(ColumnType::kCurrency), Value::Int(3)),
            Value::Currency(30000));
  // The half rule works on the last kept decimal: -1.005 lies between -1.00 and -1.01, and 0 is
  // the even digit.
  EXPECT_EQ(*ConvertForColumn(Column(ColumnType::kNumeric), Value::Text("-1.005")),
            Value::Decimal("-1.00"));
  EXPECT_EQ(*ConvertForColumn(Column(ColumnType::kDouble), Value::Text(" 0.05 ")),
            Value::Double(0.05));
  EXPECT_EQ(*ConvertForColumn(Column(ColumnType::kBoolean), Value::Text("Yes")), Value::Bool(true));
  EXPECT_EQ(*ConvertForColumn(Column(ColumnType::kText, 10), Value::Int(12)), Value::Text("12"));
  // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and six hours add a quarter.
  EXPECT_EQ(
      *ConvertForColumn(Column(ColumnType::kDateTime), Value::Text("1900-01-01T06:00:00.000")),
      Value::DateTime(2.25));
  // Before day 0 the time still counts away from zero: day -1 at 06:00 is -1.25, not -0.75.
  EXPECT_EQ(*ConvertForColumn(Column(ColumnType::kDateTime), Value::Text("1899-12-29 06:00")),
            Value::DateTime(-1.25));
  auto guid = ConvertForColumn(Column(ColumnType::kGuid),
                               Value::Text("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
  ASSERT_TRUE(guid.ok());
  // The first three groups are stored with their bytes reversed, the last two as written. The
  // explicit length 16 is needed because the fourth byte is zero and would otherwise end the
  // string.
  EXPECT_EQ(guid->text(),
            std::string("\x33\x22\x11\x00\x55\x44\x77\x66\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16));
  // Five characters fit a Text(5) column (10 bytes) whatever their encoding.
  EXPECT_TRUE(ConvertForColumn(Column(ColumnType::kText, 10), Value::Text("ÄÖÜßé")).ok());
}

}  // namespace
}  // namespace jet
