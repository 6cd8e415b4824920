#include "records/step_list.h"

#include <array>
#include <string>

#include "data/schema_names.h"
#include "data/whole_number.h"
#include "records/id_text_match.h"

namespace {

bool isWholeNumberColumn(jet::ColumnType type) {
  return type == jet::ColumnType::kByte || type == jet::ColumnType::kInteger ||
         type == jet::ColumnType::kLong;
}

// One field of the current row as the lists show it: decimal digits for a whole number,
// the value's text form otherwise, empty when null.
QString fieldText(const jet::Cursor& cursor, int column, bool wholeNumber) {
  if (wholeNumber) {
    int64_t v = 0;
    return cursor.GetInt(column, &v) ? QString::number(v) : QString();
  }
  jet::Result<jet::Value> value = cursor.Get(column);
  return value.ok() ? valuetext::of(*value) : QString();
}

}  // namespace

jet::Status findStepsOfPart(jet::Cursor& steps, const QString& partIdText, StepRows* rows) {
  const jet::TableDef& table = steps.table();
  const std::array<const char*, 4> listed = {schema::kProcessPlanId, schema::kOperationNo,
                                             schema::kMachineId, schema::kMachineTime};
  std::array<int, 4> columns{};
  std::array<bool, 4> whole{};
  for (size_t i = 0; i < listed.size(); ++i) {
    columns[i] = table.ColumnIndex(listed[i]);
    if (columns[i] < 0) {
      return jet::Status(jet::ErrorCode::kNotFound,
                         std::string("The table ") + table.name + " has no field " + listed[i] + ".");
    }
    whole[i] = isWholeNumberColumn(table.columns[columns[i]].type);
  }
  const int partColumn = table.ColumnIndex(schema::kPartId);
  if (partColumn < 0) {
    return jet::Status(jet::ErrorCode::kNotFound,
                       std::string("The table ") + table.name + " has no field PART_ID.");
  }
  const bool partIsWhole = isWholeNumberColumn(table.columns[partColumn].type);
  const IdTextMatch match(partIdText);

  QStringList* lists[4] = {&rows->processPlanIds, &rows->operations, &rows->machines,
                           &rows->machineTimes};
  JET_RETURN_IF_ERROR(steps.MoveFirst());
  while (!steps.at_end()) {
    bool hit = false;
    if (partIsWhole) {
      int64_t part = 0;
      hit = steps.GetInt(partColumn, &part) && match.matchesInt(part);
    } else {
      jet::Result<jet::Value> part = steps.Get(partColumn);
      if (!part.ok()) return part.status();
      hit = match.matches(*part);
    }
    if (hit) {
      for (int i = 0; i < 4; ++i) lists[i]->append(fieldText(steps, columns[i], whole[i]));
    }
    JET_RETURN_IF_ERROR(steps.MoveNext());
  }
  return jet::Status::Ok();
}
