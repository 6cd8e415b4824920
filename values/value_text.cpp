// The text forms of stored values (declared in whole_number.h beside the whole-number rule they
// share with the screens).
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "values/whole_number.h"

namespace valuetext {

namespace {

// The shortest decimal text that reads back as `v`, in plain notation unless the number is very
// large or very small. Single values arrive widened to double; `asSingle` keeps them short
// ("0.05", not "0.0500000007450581").
QString shortestNumber(double v, bool asSingle, bool localeDecimal) {
  if (std::isnan(v)) return QStringLiteral("NaN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  char buffer[64];
  std::to_chars_result r =
      asSingle ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v),
                               std::chars_format::scientific)
               : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  const std::string sci(buffer, r.ptr);
  // sci is "[-]d[.ddd]e[+-]xx": split it into sign, digits and the decimal exponent.
  const bool negative = sci[0] == '-';
  const size_t e = sci.find('e');
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int exponent = std::atoi(sci.c_str() + e + 1);

  std::string out;
  if (exponent < -6 || exponent >= 15) {
    out.append(digits, 0, 1);
    if (digits.size() > 1) out.append(1, '.').append(digits, 1, std::string::npos);
    out.append(exponent < 0 ? "E-" : "E+").append(std::to_string(std::abs(exponent)));
  } else if (exponent < 0) {
    out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
  } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
    out.append(digits).append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    const size_t point = static_cast<size_t>(exponent) + 1;
    out.append(digits, 0, point).append(1, '.').append(digits, point, std::string::npos);
  }
  if (negative && out != "0") out.insert(out.begin(), '-');
  QString text = QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
  if (localeDecimal) text.replace(QLatin1Char('.'), QLocale().decimalPoint());
  return text;
}

// Ten-thousandths as decimal text with trailing zeros of the fraction dropped ("12.5").
QString currencyText(int64_t tenThousandths, bool localeDecimal) {
  const bool negative = tenThousandths < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(tenThousandths) : static_cast<uint64_t>(tenThousandths);
  QString text = QString::number(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    text += (localeDecimal ? QLocale().decimalPoint() : QStringLiteral(".")) + digits;
  }
  return negative ? QLatin1Char('-') + text : text;
}

// Days since 1899-12-30 with the time of day as the fraction: the date, and the time when
// there is one.
QString dateTimeText(double days) {
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return QString::number(days);
  const QDate epoch(1899, 12, 30);
  const double whole = std::trunc(days);
  // Negative values count the day backwards but the time forwards from midnight.
  const double fraction = std::fabs(days - whole);
  const QDate date = epoch.addDays(static_cast<qint64>(whole));
  const qint64 seconds = std::llround(fraction * 86400.0);
  if (seconds == 0) return date.toString(Qt::ISODate);
  const QDateTime at(date, QTime(0, 0).addSecs(seconds));
  return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString guidText(const std::string& raw) {
  if (raw.size() != 16) return QString();
  const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
  // The first three groups are stored little-endian, the last two as they stand.
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  QString out = QStringLiteral("{");
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += QLatin1Char('-');
    out += QStringLiteral("%1").arg(b[order[i]], 2, 16, QLatin1Char('0')).toUpper();
  }
  return out + QLatin1Char('}');
}

}  // namespace

QString of(const jet::Value& value, bool localeDecimal) {
  return of(value, jet::ColumnType::kDouble, localeDecimal);
}

QString of(const jet::Value& value, jet::ColumnType column, bool localeDecimal) {
  using Kind = jet::Value::Kind;
  switch (value.kind()) {
    case Kind::kNull:
      return QString();
    case Kind::kBool:
      return value.bool_value() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::kInt:
      return QString::number(value.int_value());
    case Kind::kDouble:
      return shortestNumber(value.double_value(), column == jet::ColumnType::kSingle,
                            localeDecimal);
    case Kind::kCurrency:
      return currencyText(value.int_value(), localeDecimal);
    case Kind::kDecimal: {
      // Stored with every digit of the column's scale ("-12.3400"); shown without the zeros
      // that end the fraction ("-12.34").
      QString text = QString::fromStdString(value.text());
      if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
      }
      if (localeDecimal) text.replace(QLatin1Char('.'), QLocale().decimalPoint());
      return text;
    }
    case Kind::kDateTime:
      return dateTimeText(value.double_value());
    case Kind::kText:
      return QString::fromStdString(value.text());
    case Kind::kBytes:
      return QString::fromLatin1(QByteArray::fromStdString(value.text()).toHex());
    case Kind::kGuid:
      return guidText(value.text());
  }
  return QString();
}

}  // namespace valuetext
