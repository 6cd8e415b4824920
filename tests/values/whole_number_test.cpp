// Whole numbers read from text and the text forms of stored values, as one table of cases each.
#include <gtest/gtest.h>

#include <QLocale>

#include "values/whole_number.h"

namespace {

struct TextCase {
  const char* text;
  std::optional<int> value;  // nullopt: the conversion fails with `failure`
  decimalreading::ReadFailure failure;
};

TEST(WholeNumber, FromTextFollowsTheRule) {
  using F = decimalreading::ReadFailure;
  const TextCase cases[] = {
      {"7", 7, F::kNone},
      {"  42\t", 42, F::kNone},
      {"0100", 100, F::kNone},
      {"-17", -17, F::kNone},
      {"+5", 5, F::kNone},
      {"-0", 0, F::kNone},
      // Halves go to the even neighbour, other fractions to the nearest.
      {"2.5", 2, F::kNone},
      {"3.5", 4, F::kNone},
      {"-2.5", -2, F::kNone},
      {"-3.5", -4, F::kNone},
      {"0.5", 0, F::kNone},
      {"2.5000001", 3, F::kNone},
      {"2.4999999", 2, F::kNone},
      {"12.5", 12, F::kNone},
      {"13.5", 14, F::kNone},
      {".5", 0, F::kNone},
      {"7.", 7, F::kNone},
      // The ends of the range, also when reached by rounding.
      {"32767", 32767, F::kNone},
      {"-32768", -32768, F::kNone},
      {"32767.4", 32767, F::kNone},
      {"-32768.5", -32768, F::kNone},
      {"32767.5", std::nullopt, F::kOutOfRange},
      {"32768", std::nullopt, F::kOutOfRange},
      {"-32769", std::nullopt, F::kOutOfRange},
      {"99999999999999999999999", std::nullopt, F::kOutOfRange},
      {"18446744073709551616", std::nullopt, F::kOutOfRange},  // 2 to the 64th: no wrap to 0
      // Failures.
      {"", std::nullopt, F::kEmpty},
      {"   ", std::nullopt, F::kEmpty},
      {"abc", std::nullopt, F::kNotANumber},
      {"5 5", std::nullopt, F::kNotANumber},
      {"1,000", std::nullopt, F::kNotANumber},
      {"1e3", std::nullopt, F::kNotANumber},
      {"-", std::nullopt, F::kNotANumber},
      {".", std::nullopt, F::kNotANumber},
      {"--1", std::nullopt, F::kNotANumber},
      {"1.2.3", std::nullopt, F::kNotANumber},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    const whole::Conversion got = whole::fromText(QString::fromUtf8(c.text));
    ASSERT_EQ(got.value.has_value(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(*got.value, *c.value);
    }
    EXPECT_EQ(got.failure, c.failure);
  }
}

TEST(WholeNumber, FailuresAreDescribedWithWhatWasTyped) {
  const QString typed = QStringLiteral("abc");
  EXPECT_TRUE(
      whole::describeFailure(whole::fromText(typed), typed).contains(QStringLiteral("\"abc\"")));
  EXPECT_TRUE(
      whole::describeFailure(whole::fromText(QStringLiteral("40000")), QStringLiteral("40000"))
          .contains(QStringLiteral("32767")));
  EXPECT_TRUE(
      whole::describeFailure(whole::fromText(QStringLiteral("9")), QStringLiteral("9")).isEmpty());
}

TEST(WholeNumber, ToTextIsPlainDecimal) {
  EXPECT_EQ(whole::toText(0), QStringLiteral("0"));
  EXPECT_EQ(whole::toText(100), QStringLiteral("100"));
  EXPECT_EQ(whole::toText(-32768), QStringLiteral("-32768"));
  EXPECT_EQ(whole::toText(32767), QStringLiteral("32767"));
}

struct ValueCase {
  jet::Value value;
  jet::ColumnType column;
  const char* text;
};

TEST(ValueText, StoredValuesAsTheScreensShowThem) {
  using T = jet::ColumnType;
  const ValueCase cases[] = {
      {jet::Value::Int(7), T::kInteger, "7"},
      {jet::Value::Int(-32768), T::kInteger, "-32768"},
      {jet::Value::Null(), T::kInteger, ""},
      {jet::Value::Text("07"), T::kText, "07"},
      {jet::Value::Text(" 7"), T::kText, " 7"},
      {jet::Value::Double(0.05), T::kDouble, "0.05"},
      {jet::Value::Double(0.1 + 0.2), T::kDouble, "0.30000000000000004"},
      {jet::Value::Double(2.0), T::kDouble, "2"},
      {jet::Value::Double(-1.5), T::kDouble, "-1.5"},
      {jet::Value::Double(123456.0), T::kDouble, "123456"},
      {jet::Value::Double(0.000125), T::kDouble, "0.000125"},
      {jet::Value::Double(1e20), T::kDouble, "1E+20"},
      {jet::Value::Double(1.5e-9), T::kDouble, "1.5E-9"},
      // A Single arrives widened to double; it is shown as the Single it was.
      {jet::Value::Double(static_cast<double>(0.05f)), T::kSingle, "0.05"},
      {jet::Value::Currency(125000), T::kCurrency, "12.5"},
      {jet::Value::Currency(-30000), T::kCurrency, "-3"},
      {jet::Value::Decimal("-12.3400"), T::kNumeric, "-12.34"},
      {jet::Value::Decimal("100"), T::kNumeric, "100"},
      {jet::Value::Bool(true), T::kBoolean, "True"},
      {jet::Value::DateTime(2.5), T::kDateTime, "1900-01-01 12:00:00"},
      {jet::Value::DateTime(36526.0), T::kDateTime, "2000-01-01"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(valuetext::of(c.value, c.column), QString::fromUtf8(c.text));
  }
}

TEST(ValueText, LocaleDecimalUsesTheUsersSeparator) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(valuetext::of(jet::Value::Double(0.05), true), QStringLiteral("0,05"));
  EXPECT_EQ(valuetext::of(jet::Value::Double(0.05), false), QStringLiteral("0.05"));
  EXPECT_EQ(valuetext::of(jet::Value::Int(1000), true), QStringLiteral("1000"));
  QLocale::setDefault(saved);
}

}  // namespace
