// The table definition page of a new table.
//
// Layout (Jet 4): an 8-byte page header, a 55-byte table block (row count, column and index
// counts, the table's usage maps), 12 bytes of statistics per real index, a 25-byte block per
// column, the column names, a 52-byte block per real index (its columns, root page, flags), a
// 28-byte block per logical index, the index names, and the usage maps of the long value
// columns ended by 0xFFFF. Names are a 16-bit byte count and UTF-16LE text.
#include "create/create_table_def.h"

#include <algorithm>
#include <cctype>

#include "format/table_def_page.h"
#include "format/text_codec.h"

namespace jet::create {

namespace {

constexpr uint32_t kStructureTag = 1625;     // heads the table, column and logical index blocks
constexpr uint32_t kIndexColumnsTag = 1923;  // heads each real index block
constexpr int kMaxIndexColumns = 10;

Status AppendName(std::string& out, const std::string& name, const std::string& table) {
  std::string utf16;
  if (!Utf8ToUtf16Le(name, &utf16))
    return Status(ErrorCode::kInvalidValue,
                  "table " + table + ": the name \"" + name + "\" is not valid UTF-8");
  AppendU16(out, static_cast<uint16_t>(utf16.size()));
  out += utf16;
  return Status::Ok();
}

}  // namespace

uint16_t NewTableDef::VariableColumnCount() const {
  return static_cast<uint16_t>(
      std::count_if(columns.begin(), columns.end(), [](const NewColumn& c) { return !c.fixed(); }));
}

Result<PageImage> EncodeTableDefPage(const NewTableDef& table, const std::string& table_name) {
  const auto column_count = static_cast<uint16_t>(table.columns.size());
  const auto index_count = static_cast<uint32_t>(table.indexes.size());

  std::string body;    // everything after the 8-byte page header
  AppendU32(body, 0);  // definition length, filled in below
  AppendU32(body, kStructureTag);
  AppendU32(body, table.row_count);
  AppendU32(body, 0);  // last autonumber value given out
  AppendU8(body, 1);   // autonumbering enabled
  body.append(3, '\0');
  AppendU32(body, 0);  // autonumber of complex columns (none in Jet 4)
  body.append(8, '\0');
  AppendU8(body, table.system ? TableDefPage::kSystemTable : TableDefPage::kUserTable);
  AppendU16(body, column_count);  // columns a row may hold (none deleted yet)
  AppendU16(body, table.VariableColumnCount());
  AppendU16(body, column_count);
  AppendU32(body, index_count);  // logical indexes
  AppendU32(body, index_count);  // real indexes: one each
  AppendU32(body, table.usage_map);
  AppendU32(body, table.free_map);

  for (uint32_t i = 0; i < index_count; ++i) {
    AppendU32(body, 0);
    AppendU32(body, table.row_count);  // rows counted into the index
    AppendU32(body, 0);
  }

  for (uint16_t c = 0; c < column_count; ++c) {
    const NewColumn& col = table.columns[c];
    // A fixed column's variable slot field holds the count of variable columns before it.
    uint16_t var_slot = col.var_index;
    if (col.fixed()) {
      var_slot = static_cast<uint16_t>(
          std::count_if(table.columns.begin(), table.columns.end(),
                        [&](const NewColumn& o) { return !o.fixed() && o.number < col.number; }));
    }
    AppendU8(body, static_cast<uint8_t>(col.type));
    AppendU32(body, kStructureTag);
    AppendU16(body, col.number);
    AppendU16(body, var_slot);
    // The column's id: its number, as no column was ever deleted; the system tables' are 0.
    AppendU16(body, table.system ? 0 : col.number);
    AppendU16(body, col.misc);
    AppendU16(body, 0);  // collation variant and sort order version: General, version 0
    AppendU8(body, col.flags);
    AppendU8(body, col.ext_flags);
    AppendU32(body, 0);
    AppendU16(body, col.fixed_offset);
    AppendU16(body, col.length);
  }
  for (const NewColumn& col : table.columns)
    JET_RETURN_IF_ERROR(AppendName(body, col.name, table_name));

  for (const NewIndex& index : table.indexes) {
    if (index.columns.empty() || index.columns.size() > kMaxIndexColumns)
      return Status(ErrorCode::kUnsupported,
                    "table " + table_name + ": index " + index.name + " must have 1 to 10 columns");
    AppendU32(body, kIndexColumnsTag);
    for (int k = 0; k < kMaxIndexColumns; ++k) {
      if (k < static_cast<int>(index.columns.size())) {
        AppendU16(body, index.columns[k].column_number);
        AppendU8(body, index.columns[k].ascending ? 1 : 0);
      } else {
        AppendU16(body, 0xFFFF);  // no column in this slot
        AppendU8(body, 0);
      }
    }
    AppendU32(body, index.usage_map);
    AppendU32(body, index.first_page);
    AppendU32(body, 0);
    AppendU8(body, index.flags);
    AppendU8(body, 0);  // not an index over a complex column
    AppendU32(body, 0);
  }
  // Logical indexes are listed by name, without regard to case, as the product lists them;
  // each names its number and the real index behind it (the one of the same number).
  std::vector<uint32_t> by_name(index_count);
  for (uint32_t i = 0; i < index_count; ++i) by_name[i] = i;
  auto lower = [](std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  std::stable_sort(by_name.begin(), by_name.end(), [&](uint32_t a, uint32_t b) {
    return lower(table.indexes[a].name) < lower(table.indexes[b].name);
  });
  for (uint32_t i : by_name) {
    AppendU32(body, kStructureTag);
    AppendU32(body, i);           // logical index number
    AppendU32(body, i);           // the real index behind it
    AppendU8(body, 0);            // no related table
    AppendU32(body, 0xFFFFFFFF);  // no related index
    AppendU32(body, 0);           // no related table page
    AppendU8(body, 4);  // update and delete rules as the product writes them for plain indexes
    AppendU8(body, 4);
    AppendU8(body, table.indexes[i].primary ? 1 : 0);  // 1: primary key
    AppendU32(body, 0);
  }
  for (uint32_t i : by_name)
    JET_RETURN_IF_ERROR(AppendName(body, table.indexes[i].name, table_name));

  for (const LongValueMaps& maps : table.long_value_maps) {
    AppendU16(body, maps.column_number);
    AppendU32(body, maps.usage_map);
    AppendU32(body, maps.free_map);
  }
  AppendU16(body, 0xFFFF);

  const size_t length = TableDefPage::kPageHeaderSize + body.size();
  if (length > kPageSize)
    return Status(ErrorCode::kUnsupported, "table " + table_name + ": the definition needs " +
                                               std::to_string(length) +
                                               " bytes, more than one page holds");
  PageImage page(kPageSize, '\0');
  PutU8(page, 0, TableDefPage::kType);
  PutU8(page, 1, 0x01);
  PutU16(page, TableDefPage::kFreeSpaceOffset,
         static_cast<uint16_t>(kPageSize - length - TableDefPage::kPageHeaderSize));
  PutU32(page, TableDefPage::kNextPageOffset, 0);  // no continuation page
  PutBytes(page, TableDefPage::kPageHeaderSize, body);
  PutU32(page, TableDefPage::kLengthOffset, static_cast<uint32_t>(length));
  return page;
}

}  // namespace jet::create
