// Defaults and required columns; see column_rules.h.
#include "write/column_rules.h"

#include <string>

#include "write/value_convert.h"

namespace jet {

Status FillDefaults(const std::vector<ColumnDef>& columns, const std::vector<bool>& given,
                    std::vector<Value>* row, Clock clock) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnDef& c = columns[i];
    if (given[i] || c.autonumber || !HasDefault(c.default_value)) continue;
    Result<Value> value = EvaluateDefault(c.default_value, clock);
    if (!value.ok()) {
      return Status(value.status().code(), "column " + c.name + ": " + value.status().message() +
                                               "; give the column a value; the row is not written");
    }
    Result<Value> converted = ConvertForColumn(c, *value);
    if (!converted.ok()) {
      return Status(converted.status().code(), "the default value " + c.default_value + " of " +
                                                   converted.status().message() +
                                                   "; the row is not written");
    }
    (*row)[i] = std::move(*converted);
  }
  return Status::Ok();
}

Status CheckColumnRules(const std::vector<ColumnDef>& columns, const std::vector<Value>& row,
                        std::string_view outcome) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnDef& c = columns[i];
    if (!c.nullable && row[i].is_null() && c.type != ColumnType::kBoolean) {
      return Status(ErrorCode::kInvalidValue,
                    "column " + c.name + " requires a value; " + std::string(outcome));
    }
    if (!c.allow_zero_length && row[i].kind() == Value::Kind::kText && row[i].text().empty() &&
        (c.type == ColumnType::kText || c.type == ColumnType::kMemo)) {
      return Status(ErrorCode::kInvalidValue,
                    "column " + c.name + " does not allow an empty text; " + std::string(outcome));
    }
  }
  return Status::Ok();
}

}  // namespace jet
