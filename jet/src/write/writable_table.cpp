// Building a WriteTable from a table definition; see writable_table.h.
#include "write/writable_table.h"

#include <algorithm>

namespace jet {

namespace {

const char* KindName(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
      return "Yes/No";
    case ColumnType::kBinary:
      return "Binary";
    case ColumnType::kGuid:
      return "Replication ID";
    case ColumnType::kNumeric:
      return "Decimal";
    case ColumnType::kMemo:
      return "Memo";
    case ColumnType::kOle:
      return "OLE Object";
    default:
      return "this";
  }
}

std::string IndexNames(const TableLayout& layout, size_t real) {
  std::string names;
  for (const auto& li : layout.indexes) {
    if (li.real_index != real) continue;
    if (!names.empty()) names += "/";
    names += li.name;
  }
  return names.empty() ? std::string("#").append(std::to_string(real)) : names;
}

}  // namespace

std::string WriteRefusal(const TableLayout& layout) {
  if (layout.properties && !layout.properties->damage.empty()) return layout.properties->damage;
  for (size_t r = 0; r < layout.real_indexes.size(); ++r) {
    for (const auto& c : layout.real_indexes[r].columns) {
      const int pos = layout.PositionOfNumber(c.number);
      if (pos < 0) return "index " + IndexNames(layout, r) + " names a missing column";
      const ColumnLayout& col = layout.columns[pos];
      if (!col.known_type() || !IsKeyEncodable(col.type())) {
        return "its index " + IndexNames(layout, r) + " is on the " + KindName(col.type()) +
               " column " + col.name + ", and the engine keeps no index on " +
               KindName(col.type()) + " columns";
      }
    }
  }
  for (const auto& col : layout.columns) {
    if (!col.known_type()) return "column " + col.name + " is of a kind the engine does not know";
  }
  return "";
}

WriteTable BuildWriteTable(const TableLayout& layout) {
  WriteTable t;
  t.name = layout.name;
  t.definition_page = layout.page;
  t.usage_map = layout.usage_map.raw();
  t.free_space_map = layout.free_space_map.raw();
  t.read_only_reason = WriteRefusal(layout);
  const TableDef def = layout.ToTableDef();
  t.columns = def.columns;
  uint16_t highest_number = 0, highest_slot = 0;
  bool any_var = false;
  for (const ColumnLayout& c : layout.columns) {
    RowColumn rc;
    rc.name = c.name;
    rc.type = c.known_type() ? c.type() : ColumnType::kBinary;
    rc.number = c.number;
    rc.fixed = c.fixed();
    rc.fixed_offset = c.fixed_offset;
    rc.var_index = c.var_index;
    rc.length = c.fixed() ? c.fixed_size() : c.length;
    rc.compressible = (c.ext_flags & ColumnLayout::kCompressedTextFlag) != 0;
    rc.scale = c.scale;
    highest_number = std::max(highest_number, c.number);
    if (!c.fixed() && rc.type != ColumnType::kBoolean) {
      any_var = true;
      highest_slot = std::max(highest_slot, c.var_index);
    }
    t.shape.columns.push_back(rc);
  }
  t.shape.column_count =
      std::max<uint16_t>(layout.max_columns, static_cast<uint16_t>(highest_number + 1));
  t.shape.var_slots =
      any_var ? std::max<uint16_t>(layout.var_columns, static_cast<uint16_t>(highest_slot + 1)) : 0;
  t.shape.fixed_size = static_cast<uint16_t>(layout.fixed_area_end);
  // A long value column's pages are recorded in the column's own maps, where the definition
  // gives it some (the product's definitions, and those the engine creates, do).
  t.long_value_maps.assign(layout.columns.size(), 0);
  t.long_value_free_maps.assign(layout.columns.size(), 0);
  for (const LongValueMapsLayout& m : layout.long_value_maps) {
    const int pos = layout.PositionOfNumber(m.column_number);
    if (pos < 0) continue;
    const ColumnType type = t.shape.columns[pos].type;
    if (type != ColumnType::kMemo && type != ColumnType::kOle) continue;
    t.long_value_maps[pos] = m.usage_map.raw();
    t.long_value_free_maps[pos] = m.free_space_map.raw();
  }
  // Whether a column may be null is the column's own business (its Required property; the
  // descriptor's flag is not what the product goes by), except for a primary key, whose columns
  // always need a value.
  for (auto& c : t.columns) {
    const ColumnProperties* p = layout.properties ? layout.properties->Find(c.name) : nullptr;
    c.nullable = !(p && p->required.value_or(false));
  }
  for (size_t r = 0; r < layout.real_indexes.size(); ++r) {
    const RealIndexLayout& ri = layout.real_indexes[r];
    WriteIndex wi;
    wi.name = IndexNames(layout, r);
    bool primary = false;
    for (const auto& li : layout.indexes) {
      if (li.real_index == r && li.kind == LogicalIndexLayout::kPrimaryKind) primary = true;
    }
    for (const auto& c : ri.columns) {
      const int pos = layout.PositionOfNumber(c.number);
      if (pos < 0) continue;
      wi.positions.push_back(pos);
      wi.key.push_back(KeyColumn{t.shape.columns[pos].type, c.ascending, layout.columns[pos].name});
      if (primary) t.columns[pos].nullable = false;
    }
    wi.root = ri.first_page;
    wi.usage_map = ri.usage_map.raw();
    wi.unique = primary || (ri.flags & RealIndexLayout::kUniqueFlag) != 0;
    wi.ignore_nulls = (ri.flags & RealIndexLayout::kIgnoreNullsFlag) != 0;
    t.indexes.push_back(std::move(wi));
  }
  return t;
}

std::string SystemTableRefusal(const std::string& table) {
  return "table " + table +
         " is a system table of the file, kept by the file itself; "
         "its rows are not inserted, changed or deleted";
}

}  // namespace jet
