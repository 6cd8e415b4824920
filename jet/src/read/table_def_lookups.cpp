// Look-ups on a table definition.
#include "format/text_codec.h"
#include "jet/database.h"

namespace jet {

int TableDef::ColumnIndex(std::string_view column_name) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (NamesEqual(columns[i].name, column_name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace jet
