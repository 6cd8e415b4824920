/*
 * Decides whether a value can go into a column and gives back what to store or the reason it
 * cannot. Text takes its own path: it is converted for the column and returned at once. The null,
 * range and length checks therefore see only values of other kinds.
 */
#include "plant_run/column_fit.h"

#include "values/typed_value.h"
#include "values/whole_number.h"

namespace columnfit {

namespace {

QString name(const jet::ColumnDef& column) { return QString::fromStdString(column.name); }

}  // namespace

Outcome<jet::Value> fit(const jet::ColumnDef& column, const jet::Value& value) {
  if (value.kind() == jet::Value::Kind::kText) {
    const QString text = QString::fromStdString(value.text());
    typed::Converted converted = typed::convert(text, column);
    if (!converted.ok()) {
      return fail(
          QStringLiteral("%1 cannot take \"%2\": %3").arg(name(column), text, converted.message()));
    }
    return converted;
  }
  if (value.is_null()) {
    if (column.nullable) return value;
    return fail(QStringLiteral("%1 must have a value").arg(name(column)));
  }
  const QString shown = valuetext::of(value);
  const std::optional<typed::WholeRange> range = typed::wholeRange(column.type);
  if (range && value.kind() == jet::Value::Kind::kInt &&
      (value.int_value() < range->low || value.int_value() > range->high)) {
    return fail(QStringLiteral("%1 is out of the range of %2").arg(shown, name(column)));
  }
  // The size is twice the number of characters allowed: at size 100 a text form of 50 characters
  // passes and one of 51 is refused. A size of 0 skips the check.
  if (column.type == jet::ColumnType::kText && column.size > 0 && shown.size() > column.size / 2) {
    return fail(QStringLiteral("\"%1\" is longer than %2 allows (%3 characters)")
                    .arg(shown, name(column))
                    .arg(column.size / 2));
  }
  return value;
}

}  // namespace columnfit
