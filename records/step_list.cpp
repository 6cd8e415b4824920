#include "records/step_list.h"

#include <algorithm>

#include "schema/schema_names.h"
#include "values/id_text_match.h"
#include "values/typed_value.h"
#include "values/whole_number.h"

void StepTableCopy::Column::clear() {
  numbers.clear();
  present.clear();
  texts.clear();
}

void StepTableCopy::Column::read(const jet::Cursor& cursor, int column) {
  if (whole) {
    int64_t v = 0;
    const bool has = cursor.GetInt(column, &v);
    numbers.push_back(has ? v : 0);
    present.push_back(has ? 1 : 0);
    return;
  }
  jet::Result<jet::Value> value = cursor.Get(column);
  const bool has = value.ok() && !value->is_null();
  texts.push_back(has ? valuetext::of(*value) : QString());
  present.push_back(has ? 1 : 0);
}

QString StepTableCopy::Column::text(size_t row) const {
  if (!present[row]) return QString();
  return whole ? QString::number(numbers[row]) : texts[row];
}

jet::Status StepTableCopy::load(jet::Cursor& steps) {
  for (Column& c : columns_) c.clear();
  rows_ = 0;
  const jet::TableDef& table = steps.table();
  const char* names[5] = {schema::kPartId, schema::kProcessPlanId, schema::kOperationNo,
                          schema::kMachineId, schema::kMachineTime};
  int positions[5];
  for (int i = 0; i < 5; ++i) {
    positions[i] = table.ColumnIndex(names[i]);
    if (positions[i] < 0) {
      return jet::Status(jet::ErrorCode::kNotFound,
                         "The table " + table.name + " has no field " + names[i] + ".");
    }
    columns_[i].whole = typed::isWholeColumn(table.columns[positions[i]].type);
  }
  JET_RETURN_IF_ERROR(steps.MoveFirst());
  if (std::all_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.whole; })) {
    return loadWholeNumbers(steps, positions, table.row_count);
  }
  while (!steps.at_end()) {
    for (int i = 0; i < 5; ++i) columns_[i].read(steps, positions[i]);
    ++rows_;
    JET_RETURN_IF_ERROR(steps.MoveNext());
  }
  return jet::Status::Ok();
}

jet::Status StepTableCopy::loadWholeNumbers(jet::Cursor& steps, const int* positions,
                                            size_t expected) {
  constexpr size_t kBlock = 4096;
  for (Column& c : columns_) {
    c.numbers.reserve(expected + kBlock);
    c.present.reserve(expected + kBlock);
  }
  jet::Status status = jet::Status::Ok();
  for (;;) {
    jet::WholeNumberTarget targets[5];
    for (int i = 0; i < 5; ++i) {
      columns_[i].numbers.resize(rows_ + kBlock);
      columns_[i].present.resize(rows_ + kBlock);
      targets[i] = {positions[i], columns_[i].numbers.data() + rows_,
                    columns_[i].present.data() + rows_};
    }
    size_t read = 0;
    status = steps.ReadWholeNumbers(targets, kBlock, &read);
    rows_ += static_cast<int>(read);
    if (!status.ok() || read == 0) break;
  }
  for (Column& c : columns_) {
    c.numbers.resize(rows_);
    c.present.resize(rows_);
  }
  return status;
}

jet::Status StepTableCopy::refresh(jet::Cursor& steps, std::optional<uint64_t> version) {
  if (version && loaded_ == version) return jet::Status::Ok();
  // The version is the one asked before the read: a save landing during the read moves it on,
  // so the next refresh reads again.
  loaded_.reset();
  const jet::Status status = load(steps);
  if (status.ok()) loaded_ = version;
  return status;
}

void StepTableCopy::find(const QString& partIdText, StepRows* rows) const {
  const IdTextMatch match(partIdText);
  const Column& part = columns_[0];
  QStringList* lists[4] = {&rows->processPlanIds, &rows->operations, &rows->machines,
                           &rows->machineTimes};
  for (size_t r = 0; r < static_cast<size_t>(rows_); ++r) {
    if (!part.present[r]) continue;
    const bool hit = part.whole ? match.matchesInt(part.numbers[r]) : part.texts[r] == partIdText;
    if (!hit) continue;
    for (int i = 0; i < 4; ++i) lists[i]->append(columns_[i + 1].text(r));
  }
}

jet::Status findStepsOfPart(jet::Cursor& steps, const QString& partIdText, StepRows* rows) {
  StepTableCopy copy;
  const jet::Status status = copy.load(steps);
  copy.find(partIdText, rows);
  return status;
}
