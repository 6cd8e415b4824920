/*
 * Turns typed text into a value fit for one column, and reads stored fields back as values.
 * convert() picks the rule by column type: whole numbers go through the exact decimal reader,
 * Single and Double through Qt's locale parsing, text through a length check. wholeRange()
 * supplies the bounds for convert() and also decides which fields stored() reads as integers.
 */
#include "values/typed_value.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include "values/decimal_reading.h"

namespace typed {

namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Rounding comes before the range check: for a Byte, "254.5" gives 254, while "255.5" rounds to
// 256 and is refused.
Converted wholeNumber(const QString& text, int64_t minimum, int64_t maximum) {
  const decimalreading::Whole read = decimalreading::readWhole(text, minimum, maximum);
  switch (read.failure) {
    case decimalreading::ReadFailure::kNone:
      return jet::Value::Int(read.value);
    // convert() has already handled empty text, so kEmpty here means blanks alone, which are
    // refused and not stored as null.
    case decimalreading::ReadFailure::kEmpty:
    case decimalreading::ReadFailure::kNotANumber:
      return fail(quoted(text) + QStringLiteral(" is not a number"));
    case decimalreading::ReadFailure::kOutOfRange:
      break;
  }
  return fail(
      quoted(text) +
      QStringLiteral(" is outside the range %1 to %2 of this field").arg(minimum).arg(maximum));
}

Converted floatingNumber(const QString& text, bool single) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  double v = QLocale::c().toDouble(trimmed, &ok);
  // The user's locale is tried only after the C locale fails, so "0.5" reads the same everywhere
  // and "0,5" works where the comma is the decimal sign.
  if (!ok) v = QLocale().toDouble(trimmed, &ok);
  if (!ok || !std::isfinite(v)) return fail(quoted(text) + QStringLiteral(" is not a number"));
  if (single && std::fabs(v) > std::numeric_limits<float>::max())
    return fail(quoted(text) + QStringLiteral(" is too large for this field"));
  return jet::Value::Double(v);
}

}  // namespace

Converted convert(const QString& text, const jet::ColumnDef& column) {
  if (text.isEmpty()) {
    if (!column.nullable) return fail(QStringLiteral("a value is required"));
    return jet::Value::Null();
  }
  switch (column.type) {
    case jet::ColumnType::kByte:
    case jet::ColumnType::kInteger:
    case jet::ColumnType::kLong: {
      // The optional is dereferenced unchecked, so each type listed in these cases needs a range
      // in wholeRange().
      const WholeRange range = *wholeRange(column.type);
      return wholeNumber(text, range.low, range.high);
    }
    case jet::ColumnType::kSingle:
      return floatingNumber(text, true);
    case jet::ColumnType::kDouble:
      return floatingNumber(text, false);
    case jet::ColumnType::kText: {
      // The column's size counts bytes of UTF-16: two for each character.
      const qsizetype limit = column.size / 2;
      // A size of 100 allows 50 UTF-16 units, and a character outside the basic plane uses two; a
      // limit of 0 turns the check off.
      if (limit > 0 && text.size() > limit)
        return fail(QStringLiteral("the text is longer than the %1 characters this field holds")
                        .arg(limit));
      return jet::Value::Text(text.toStdString());
    }
    default:
      return jet::Value::Text(text.toStdString());
  }
}

std::optional<WholeRange> wholeRange(jet::ColumnType type) {
  switch (type) {
    case jet::ColumnType::kByte:
      return WholeRange{0, 255};
    case jet::ColumnType::kInteger:
      return WholeRange{INT16_MIN, INT16_MAX};
    case jet::ColumnType::kLong:
      return WholeRange{INT32_MIN, INT32_MAX};
    default:
      return std::nullopt;
  }
}

bool isWholeColumn(jet::ColumnType type) { return wholeRange(type).has_value(); }

jet::Value stored(const jet::Cursor& cursor, int column) {
  // The position is not checked, so it must lie within the table's columns.
  if (isWholeColumn(cursor.table().columns[static_cast<size_t>(column)].type)) {
    int64_t v = 0;
    return cursor.GetInt(column, &v) ? jet::Value::Int(v) : jet::Value();
  }
  jet::Result<jet::Value> r = cursor.Get(column);
  if (!r) return {};
  return std::move(r).value();
}

}  // namespace typed
