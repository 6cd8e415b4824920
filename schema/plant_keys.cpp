/*
 * Finds identifiers that stand in more than one record of PART, MACHINE or CELL and puts each
 * finding into words. RepeatedKeys scans each table once, turns the values into text with KeyText
 * and counts equal texts; Describe adds what the repetition leads to. Names are compared without
 * regard to case, since a file may spell them differently from the constants.
 */
#include "schema/plant_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "schema/schema_names.h"

namespace schema {

namespace {

// The sizes are compared first because std::equal here takes no end for the second text. The casts
// are needed because toupper is undefined for negative char values.
bool SameName(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The value's text, as a key: empty for a null, which is no identifier.
std::string KeyText(const jet::Value& value) {
  switch (value.kind()) {
    case jet::Value::Kind::kNull:
      return {};
    case jet::Value::Kind::kBool:
    case jet::Value::Kind::kInt:
      return std::to_string(value.int_value());
    // The value counts ten-thousandths: 12345 gives "1.2345". The sign is written apart because
    // the whole part can lose it: -5000 has whole part 0 and must give "-0.5000".
    case jet::Value::Kind::kCurrency: {
      char text[40];
      const long long units = value.int_value();
      std::snprintf(text, sizeof text, "%s%lld.%04lld", units < 0 ? "-" : "",
                    std::llabs(units / 10000), std::llabs(units % 10000));
      return text;
    }
    case jet::Value::Kind::kDouble:
    case jet::Value::Kind::kDateTime: {
      char text[32];
      // 17 significant digits keep any two different doubles apart, so unequal values are not
      // counted as one.
      std::snprintf(text, sizeof text, "%.17g", value.double_value());
      return text;
    }
    default:
      return value.text();
  }
}

// Why a repeated identifier matters, per table.
const char* Consequence(const std::string& table) {
  if (SameName(table, kMachine))
    return "a run takes the failure rates of machines 1 to n from the first n records of MACHINE, "
           "so check which record is which machine";
  if (SameName(table, kPart)) return "the steps of both parts are found by that PART_ID";
  return "the machines of both cells are found by that CELL_ID";
}

}  // namespace

jet::Result<std::vector<RepeatedKey>> RepeatedKeys(jet::Database& db) {
  std::vector<RepeatedKey> found;
  for (const auto& [table, field] :
       {std::pair{kPart, kPartId}, std::pair{kMachine, kMachineId}, std::pair{kCell, kCellId}}) {
    auto cursor = db.OpenCursor(table);
    if (!cursor.ok()) {
      // A missing table is passed over; any other failure to open ends the search.
      if (cursor.status().code() == jet::ErrorCode::kNotFound) continue;
      return cursor.status();
    }
    const std::vector<jet::ColumnDef>& columns = (*cursor)->table().columns;
    int column = -1;
    for (size_t c = 0; c < columns.size(); ++c)
      if (SameName(columns[c].name, field)) column = static_cast<int>(c);
    if (column < 0) continue;

    std::vector<std::string> order;  // each value once, in the order of its first record
    std::map<std::string, int> counts;
    jet::Status moved = (*cursor)->MoveFirst();
    for (; moved.ok() && !(*cursor)->at_end(); moved = (*cursor)->MoveNext()) {
      auto value = (*cursor)->Get(column);
      if (!value.ok()) return value.status();
      const std::string text = KeyText(*value);
      if (text.empty()) continue;
      // The old count is 0 only at a value's first record. Values 4, 7, 4 give the order 4, 7 with
      // counts 2 and 1, so only 4 is reported.
      if (counts[text]++ == 0) order.push_back(text);
    }
    // A failed move ends the loop just as the last record does; it must be told apart here, or
    // counts from a partial scan would be reported.
    if (!moved.ok()) return moved;
    // The table's name is taken from the file's own definition, so its case may differ from the
    // constant's.
    for (const std::string& text : order)
      if (counts[text] > 1) found.push_back({(*cursor)->table().name, field, text, counts[text]});
  }
  return found;
}

std::string Describe(const RepeatedKey& key) {
  return key.field + " " + key.value + " stands in " + std::to_string(key.records) +
         " records of " + key.table + ": " + Consequence(key.table);
}

}  // namespace schema
