// ostrevan-mdb schema FILE: each user table's columns (name, kind, size, defaults and rules) and
// indexes.
#include <cstdio>
#include <string>

#include "command.h"
#include "jet/database.h"

namespace mdbtool {
namespace {

const char* KindName(jet::ColumnType type) {
  switch (type) {
    case jet::ColumnType::kBoolean:
      return "Boolean";
    case jet::ColumnType::kByte:
      return "Byte";
    case jet::ColumnType::kInteger:
      return "Integer";
    case jet::ColumnType::kLong:
      return "Long Integer";
    case jet::ColumnType::kCurrency:
      return "Currency";
    case jet::ColumnType::kSingle:
      return "Single";
    case jet::ColumnType::kDouble:
      return "Double";
    case jet::ColumnType::kDateTime:
      return "Date/Time";
    case jet::ColumnType::kBinary:
      return "Binary";
    case jet::ColumnType::kText:
      return "Text";
    case jet::ColumnType::kOle:
      return "OLE";
    case jet::ColumnType::kMemo:
      return "Memo";
    case jet::ColumnType::kGuid:
      return "Replication ID";
    case jet::ColumnType::kNumeric:
      return "Decimal";
  }
  return "Unknown";
}

int RunSchema(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("schema");
  auto db = jet::Database::Open(args[0], jet::OpenMode::kReadOnly);
  if (!db.ok()) return Fail(db.status().message());
  auto names = (*db)->TableNames();
  if (!names.ok()) return Fail(names.status().message());
  for (const std::string& name : *names) {
    auto def = (*db)->GetTable(name);
    if (!def.ok()) return Fail(def.status().message());
    std::printf("TABLE %s (%u rows)\n", def->name.c_str(), def->row_count);
    for (const jet::ColumnDef& c : def->columns) {
      // Text sizes in characters (two bytes each), Decimal as (precision,scale), others in bytes.
      std::string size;
      if (c.type == jet::ColumnType::kText) {
        size = " (" + std::to_string(c.size / 2) + ")";
      } else if (c.type == jet::ColumnType::kMemo || c.type == jet::ColumnType::kOle) {
        size = "";
      } else if (c.type == jet::ColumnType::kNumeric) {
        size = " (" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
      } else if (c.type != jet::ColumnType::kBoolean) {
        size = " " + std::to_string(c.size) + " bytes";
      }
      // NOT NULL: the column is required; DEFAULT: what an insert leaving it out stores.
      std::string rules = c.nullable ? "" : " NOT NULL";
      if (c.autonumber) rules += " AUTONUMBER";
      if (!c.default_value.empty()) rules += " DEFAULT " + c.default_value;
      if (!c.allow_zero_length) rules += " NO EMPTY TEXT";
      std::printf("  COLUMN %s %s%s%s\n", c.name.c_str(), KindName(c.type), size.c_str(),
                  rules.c_str());
    }
    for (const jet::IndexDef& idx : def->indexes) {
      std::string columns;
      for (const jet::IndexColumn& ic : idx.columns) {
        if (!columns.empty()) columns += ", ";
        columns += ic.column >= 0 ? def->columns[ic.column].name : std::string("?");
        if (!ic.ascending) columns += " DESC";
      }
      std::printf("  INDEX %s (%s)%s%s%s\n", idx.name.c_str(), columns.c_str(),
                  idx.primary ? " PRIMARY" : "", idx.unique && !idx.primary ? " UNIQUE" : "",
                  idx.foreign ? " FOREIGN" : "");
    }
  }
  return 0;
}

const CommandRegistration kSchema("schema", "FILE", "show each user table's columns and indexes",
                                  RunSchema);

}  // namespace
}  // namespace mdbtool
