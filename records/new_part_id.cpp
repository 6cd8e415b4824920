#include "records/new_part_id.h"

#include "schema/schema_names.h"
#include "values/typed_value.h"

namespace {

bool uniqueOnColumn(const jet::TableDef& table, int column) {
  for (const jet::IndexDef& index : table.indexes) {
    if ((index.unique || index.primary) && index.columns.size() == 1 &&
        index.columns[0].column == column) {
      return true;
    }
  }
  return false;
}

}  // namespace

Outcome<> checkPartIdIsFree(jet::Database& db, const QString& partIdText) {
  jet::Result<std::unique_ptr<jet::Cursor>> parts = db.OpenCursor(schema::kPart);
  if (!parts.ok()) return {};
  jet::Cursor& cursor = **parts;
  const int column = cursor.table().ColumnIndex(schema::kPartId);
  if (column < 0 || !uniqueOnColumn(cursor.table(), column)) return {};
  const typed::Converted wanted = typed::convert(partIdText, cursor.table().columns[column]);
  if (!wanted.ok() || wanted->is_null()) return {};
  for (jet::Status s = cursor.MoveFirst(); s.ok() && !cursor.at_end(); s = cursor.MoveNext()) {
    jet::Result<jet::Value> stored = cursor.Get(column);
    if (stored.ok() && *stored == *wanted) {
      return fail(
          QStringLiteral("A part with the ID %1 exists already, so this new part cannot be stored "
                         "under it, and its steps were not written. Type a new part ID and click "
                         "DONE again.")
              .arg(partIdText));
    }
  }
  return {};
}
