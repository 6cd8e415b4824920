// Look-ups on a table definition.
#include "jet/database.h"
#include "text_codec.h"

namespace jet {

int TableDef::ColumnIndex(std::string_view column_name) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (NamesEqual(columns[i].name, column_name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace jet
