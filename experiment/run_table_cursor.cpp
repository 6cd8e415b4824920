#include "experiment/run_table_cursor.h"

namespace experiment {

RunTableCursor::RunTableCursor(jet::TableDef table, const std::vector<jet::NamedValues>& records)
    : table_(std::move(table)) {
  for (const jet::NamedValues& record : records) {
    std::vector<jet::Value> row(table_.columns.size());
    for (const auto& [field, value] : record) {
      const int column = table_.ColumnIndex(field);
      if (column >= 0) row[static_cast<std::size_t>(column)] = value;
    }
    rows_.push_back(std::move(row));
  }
}

jet::Status RunTableCursor::MoveFirst() {
  at_ = 0;
  return jet::Status::Ok();
}

jet::Status RunTableCursor::MoveNext() {
  if (at_ < rows_.size()) ++at_;
  return jet::Status::Ok();
}

jet::Status RunTableCursor::MovePrevious() {
  at_ = at_ == 0 || at_ > rows_.size() ? rows_.size() : at_ - 1;
  return jet::Status::Ok();
}

jet::Status RunTableCursor::MoveLast() {
  at_ = rows_.empty() ? 0 : rows_.size() - 1;
  return jet::Status::Ok();
}

jet::Status RunTableCursor::MoveTo(jet::RowId id) {
  if (id.page != 1 || id.slot >= rows_.size())
    return jet::Status(jet::ErrorCode::kNotFound, "no such record");
  at_ = id.slot;
  return jet::Status::Ok();
}

jet::Result<jet::Value> RunTableCursor::Get(int column) const {
  if (at_end() || column < 0 || static_cast<std::size_t>(column) >= table_.columns.size()) {
    return jet::Status(jet::ErrorCode::kNotFound, "no such field of the current record");
  }
  return rows_[at_][static_cast<std::size_t>(column)];
}

bool RunTableCursor::GetInt(int column, int64_t* out) const {
  if (at_end() || column < 0 || static_cast<std::size_t>(column) >= table_.columns.size())
    return false;
  const jet::Value& value = rows_[at_][static_cast<std::size_t>(column)];
  if (value.kind() != jet::Value::Kind::kInt && value.kind() != jet::Value::Kind::kBool)
    return false;
  *out = value.int_value();
  return true;
}

}  // namespace experiment
