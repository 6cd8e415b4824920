// An in-memory table behind the engine's cursor interface, for tests of the scans that take a
// jet::Cursor without a database file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "jet/database.h"

class MemoryCursor : public jet::Cursor {
 public:
  // Columns as (name, kind); rows as values in column order. A Text column holds 50
  // characters, as the plant's text fields do.
  MemoryCursor(std::string table,
               const std::vector<std::pair<std::string, jet::ColumnType>>& columns,
               std::vector<std::vector<jet::Value>> rows)
      : rows_(std::move(rows)) {
    def_.name = std::move(table);
    for (const auto& [name, type] : columns) {
      jet::ColumnDef c;
      c.name = name;
      c.type = type;
      c.size = type == jet::ColumnType::kText ? 100 : 2;
      def_.columns.push_back(c);
    }
  }

  // The move onto record `row` (0-based) fails as an unreadable page would, and leaves no
  // record current.
  void failAt(size_t row) { failAt_ = row; }

  const jet::TableDef& table() const override { return def_; }
  jet::Status MoveFirst() override { return moveTo(0); }
  jet::Status MoveNext() override { return moveTo(at_ + 1); }
  jet::Status MovePrevious() override { return moveTo(at_ == 0 ? rows_.size() : at_ - 1); }
  jet::Status MoveLast() override { return moveTo(rows_.empty() ? 0 : rows_.size() - 1); }
  jet::Status MoveTo(jet::RowId id) override { return moveTo(id.slot); }
  bool at_end() const override { return at_ >= rows_.size(); }
  jet::RowId row_id() const override { return {1, static_cast<uint16_t>(at_)}; }
  jet::Result<jet::Value> Get(int column) const override {
    return rows_[at_][static_cast<size_t>(column)];
  }
  bool GetInt(int column, int64_t* out) const override {
    const jet::Value& v = rows_[at_][static_cast<size_t>(column)];
    if (v.kind() != jet::Value::Kind::kInt) return false;
    *out = v.int_value();
    return true;
  }

 private:
  jet::Status moveTo(size_t row) {
    if (row == failAt_) {
      at_ = rows_.size();
      return jet::Status(jet::ErrorCode::kCorrupt, "page 7 is damaged");
    }
    at_ = row;
    return jet::Status::Ok();
  }

  jet::TableDef def_;
  std::vector<std::vector<jet::Value>> rows_;
  size_t at_ = 0;
  size_t failAt_ = static_cast<size_t>(-1);
};

// Short forms for rows of whole numbers, texts and nulls.
inline jet::Value I(int64_t v) { return jet::Value::Int(v); }
inline jet::Value T(const char* s) { return jet::Value::Text(s); }
inline jet::Value N() { return jet::Value::Null(); }
