#include "records/cell_machines.h"

#include <string>

#include "schema/schema_names.h"
#include "values/id_text_match.h"
#include "values/whole_number.h"

jet::Status findMachinesOfCell(jet::Cursor& xref, const QString& cellIdText, CellMachines* out) {
  const jet::TableDef& table = xref.table();
  const int cellColumn = table.ColumnIndex(schema::kCellId);
  const int machineColumn = table.ColumnIndex(schema::kMachineId);
  if (cellColumn < 0 || machineColumn < 0) {
    return jet::Status(jet::ErrorCode::kNotFound,
                       "The table " + table.name + " lacks the field CELL_ID or MACHINE_ID.");
  }
  const IdTextMatch match(cellIdText);
  JET_RETURN_IF_ERROR(xref.MoveFirst());
  while (!xref.at_end()) {
    jet::Result<jet::Value> cell = xref.Get(cellColumn);
    if (!cell.ok()) return cell.status();
    if (match.matches(*cell)) {
      jet::Result<jet::Value> machine = xref.Get(machineColumn);
      if (!machine.ok()) return machine.status();
      if (!machine->is_null()) {
        out->texts.append(valuetext::of(*machine));
        if (machine->kind() == jet::Value::Kind::kInt) out->numbers.push_back(machine->int_value());
      }
    }
    JET_RETURN_IF_ERROR(xref.MoveNext());
  }
  return jet::Status::Ok();
}
