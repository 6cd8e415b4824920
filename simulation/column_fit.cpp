#include "simulation/column_fit.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

#include "data/whole_number.h"

namespace columnfit {

namespace {

struct Range {
  double low;
  double high;
};

std::optional<Range> wholeRange(jet::ColumnType type) {
  switch (type) {
    case jet::ColumnType::kByte: return Range{0, 255};
    case jet::ColumnType::kInteger: return Range{-32768, 32767};
    case jet::ColumnType::kLong: return Range{-2147483648.0, 2147483647.0};
    default: return std::nullopt;
  }
}

// A text as the database reads it into a number column: a decimal number, blanks around it
// ignored, rounded half to even.
std::optional<double> numberOfText(const QString& text) {
  static const QRegularExpression kDecimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  const QString trimmed = text.trimmed();
  if (!kDecimal.match(trimmed).hasMatch()) return std::nullopt;
  return std::nearbyint(trimmed.toDouble());
}

QString name(const jet::ColumnDef& column) { return QString::fromStdString(column.name); }

}  // namespace

QString whyNot(const jet::ColumnDef& column, const jet::Value& value) {
  const QString shown = valuetext::of(value);
  const bool emptyText = value.kind() == jet::Value::Kind::kText && value.text().empty();
  if (value.is_null() || (emptyText && column.type != jet::ColumnType::kText &&
                          column.type != jet::ColumnType::kMemo)) {
    if (column.nullable) return {};
    return QStringLiteral("%1 must have a value").arg(name(column));
  }
  if (const std::optional<Range> range = wholeRange(column.type)) {
    std::optional<double> number;
    switch (value.kind()) {
      case jet::Value::Kind::kInt:
      case jet::Value::Kind::kBool: number = static_cast<double>(value.int_value()); break;
      case jet::Value::Kind::kDouble: number = std::nearbyint(value.double_value()); break;
      case jet::Value::Kind::kText: number = numberOfText(QString::fromStdString(value.text())); break;
      default: return {};
    }
    if (!number) return QStringLiteral("\"%1\" is not a number for %2").arg(shown, name(column));
    if (*number < range->low || *number > range->high) {
      return QStringLiteral("%1 is out of the range of %2").arg(shown, name(column));
    }
    return {};
  }
  if (column.type == jet::ColumnType::kText && column.size > 0) {
    const qsizetype characters = shown.size();
    if (characters > column.size / 2) {
      return QStringLiteral("\"%1\" is longer than %2 allows (%3 characters)")
          .arg(shown, name(column))
          .arg(column.size / 2);
    }
  }
  return {};
}

}  // namespace columnfit
