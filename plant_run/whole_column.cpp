/*
 * Fixes once, from the column's type, whether cells are read as integers or through their text, so
 * that reading a row only tests a flag; the 16-bit read is the wide read with a range check.
 */
#include "plant_run/whole_column.h"

#include "values/typed_value.h"
#include "values/whole_number.h"

WholeColumn::WholeColumn(const jet::Cursor& cursor, int column)
    : column_(column),
      integer_(column >= 0 &&
               typed::isWholeColumn(cursor.table().columns[static_cast<size_t>(column)].type)) {}

std::optional<int64_t> WholeColumn::readWide(const jet::Cursor& cursor) const {
  if (column_ < 0) return std::nullopt;
  if (integer_) {
    int64_t v = 0;
    if (!cursor.GetInt(column_, &v)) return std::nullopt;
    return v;
  }
  const jet::Result<jet::Value> value = cursor.Get(column_);
  if (!value.ok()) return std::nullopt;
  const whole::Conversion conversion = whole::fromText(valuetext::of(*value));
  if (!conversion) return std::nullopt;
  return *conversion.value;
}

std::optional<int16_t> WholeColumn::read(const jet::Cursor& cursor) const {
  const std::optional<int64_t> v = readWide(cursor);
  // 40000 in a Long column comes back from readWide but gives nothing here, because the cast would
  // change its value.
  if (!v || *v < INT16_MIN || *v > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(*v);
}
