// A run table worked out but not written: the records FINAL would hold for a combination, behind
// the engine's cursor, so that the Run Simulation screen's own reading of FINAL (its part types,
// its command line) can be applied to it while the database stays read-only.
#pragma once

#include <vector>

#include "jet/database.h"

namespace experiment {

class RunTableCursor : public jet::Cursor {
 public:
  // `records` as FINAL (`table`) would store them, each field by name.
  RunTableCursor(jet::TableDef table, const std::vector<jet::NamedValues>& records);

  const jet::TableDef& table() const override { return table_; }
  jet::Status MoveFirst() override;
  jet::Status MoveNext() override;
  jet::Status MovePrevious() override;
  jet::Status MoveLast() override;
  jet::Status MoveTo(jet::RowId id) override;
  bool at_end() const override { return at_ >= rows_.size(); }
  jet::RowId row_id() const override { return jet::RowId{1, static_cast<uint16_t>(at_)}; }
  jet::Result<jet::Value> Get(int column) const override;
  bool GetInt(int column, int64_t* out) const override;

 private:
  jet::TableDef table_;
  std::vector<std::vector<jet::Value>> rows_;  // values in column order; null where not set
  std::size_t at_ = 0;
};

}  // namespace experiment
