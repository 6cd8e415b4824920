// Fuzz target: any bytes as a table's property blob (MSysObjects.LvProp). Decodes it and
// evaluates every default it gives, for a column of each kind. Whatever the bytes, the engine
// must return a Status, never crash or read outside what it was given.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "format/column_properties.h"
#include "write/column_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view blob(reinterpret_cast<const char*>(data), size);
  auto parsed = jet::TableProperties::Parse(blob, "Fuzzed");
  if (!parsed.ok()) return 0;
  for (const jet::ColumnProperties& p : parsed->columns) {
    if (!p.default_value) continue;
    for (jet::ColumnType type :
         {jet::ColumnType::kLong, jet::ColumnType::kText, jet::ColumnType::kDateTime,
          jet::ColumnType::kBoolean, jet::ColumnType::kCurrency}) {
      jet::ColumnDef column;
      column.name = p.column;
      column.type = type;
      column.size = 40;
      column.default_value = *p.default_value;
      column.nullable = !p.required.value_or(false);
      column.allow_zero_length = p.allow_zero_length.value_or(true);
      std::vector<jet::Value> row(1);
      if (jet::FillDefaults({column}, {false}, &row, [] { return 45657.5; }).ok()) {
        (void)jet::CheckColumnRules({column}, row, "the row is not written");
      }
    }
  }
  return 0;
}
