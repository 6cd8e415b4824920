// Laying out the columns and indexes of a user table.
#include "create/create_user_table.h"

#include <cctype>
#include <set>

namespace jet::create {

namespace {

constexpr size_t kMaxNameLength = 64;  // characters of a table, column or index name
constexpr size_t kMaxColumns = 255;
constexpr uint16_t kMaxTextCharacters = 255;
constexpr uint16_t kBinaryBytes = 255;
constexpr uint16_t kGeneralSortOrder = 0x0409;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Status Refuse(const std::string& table, const std::string& what) {
  return Status(ErrorCode::kInvalidValue, "table " + table + ": " + what);
}

// Characters, counting each UTF-8 sequence once.
size_t CharacterCount(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

Status CheckName(const std::string& table, const char* kind, const std::string& name) {
  if (name.empty()) return Refuse(table, std::string("a ") + kind + " has no name");
  if (CharacterCount(name) > kMaxNameLength)
    return Refuse(
        table, std::string("the ") + kind + " name \"" + name + "\" is longer than 64 characters");
  return Status::Ok();
}

// Bytes of a fixed column's value; 0 for the variable kinds.
uint16_t FixedSize(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
    case ColumnType::kByte:
      return 1;
    case ColumnType::kInteger:
      return 2;
    case ColumnType::kLong:
    case ColumnType::kSingle:
      return 4;
    case ColumnType::kCurrency:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      return 8;
    case ColumnType::kGuid:
      return 16;
    case ColumnType::kNumeric:
      return 17;
    default:
      return 0;
  }
}

bool IsKnownType(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
    case ColumnType::kByte:
    case ColumnType::kInteger:
    case ColumnType::kLong:
    case ColumnType::kCurrency:
    case ColumnType::kSingle:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
    case ColumnType::kBinary:
    case ColumnType::kText:
    case ColumnType::kOle:
    case ColumnType::kMemo:
    case ColumnType::kGuid:
    case ColumnType::kNumeric:
      return true;
  }
  return false;
}

}  // namespace

Status CheckTableNames(const std::vector<TableSpec>& tables) {
  std::set<std::string> seen;
  for (const TableSpec& t : tables) {
    JET_RETURN_IF_ERROR(CheckName(t.name, "table", t.name));
    if (Lower(t.name).rfind("msys", 0) == 0)
      return Refuse(t.name, "names starting with MSys are kept for the system tables");
    if (!seen.insert(Lower(t.name)).second) return Refuse(t.name, "the name is given twice");
  }
  return Status::Ok();
}

Result<UserTable> LayOutUserTable(const TableSpec& wanted) {
  const std::string& table = wanted.name;
  if (wanted.columns.empty()) return Refuse(table, "a table needs at least one column");
  if (wanted.columns.size() > kMaxColumns) return Refuse(table, "more than 255 columns");

  UserTable out;
  out.name = wanted.name;
  TableProperties properties;  // the product keeps Required as a property of the column
  std::set<std::string> names;
  uint16_t fixed_offset = 0;
  uint16_t slot = 0;
  for (size_t i = 0; i < wanted.columns.size(); ++i) {
    const ColumnSpec& cs = wanted.columns[i];
    JET_RETURN_IF_ERROR(CheckName(table, "column", cs.name));
    if (!names.insert(Lower(cs.name)).second)
      return Refuse(table, "the column " + cs.name + " is given twice");
    if (!IsKnownType(cs.type)) return Refuse(table, "column " + cs.name + " has an unknown kind");
    if (cs.autonumber && cs.type != ColumnType::kLong)
      return Refuse(table, "column " + cs.name + ": only a Long Integer can be an autonumber");

    if (cs.required) properties.columns.push_back({cs.name, std::nullopt, true, std::nullopt});

    NewColumn c;
    c.name = cs.name;
    c.type = cs.type;
    c.number = static_cast<uint16_t>(i);
    c.misc = kGeneralSortOrder;
    c.flags = kColumnUpdatable;
    if (cs.autonumber) c.flags |= kColumnAutoLong;
    const uint16_t fixed_size = FixedSize(cs.type);
    if (fixed_size > 0) {
      c.flags |= kColumnFixed;
      c.length = fixed_size;
      c.fixed_offset = fixed_offset;
      if (cs.type != ColumnType::kBoolean)
        fixed_offset = static_cast<uint16_t>(fixed_offset + fixed_size);
      if (cs.type == ColumnType::kNumeric) {
        if (cs.precision < 1 || cs.precision > 28 || cs.scale > cs.precision)
          return Refuse(table,
                        "column " + cs.name +
                            ": a Decimal needs a precision of 1 to 28 and a scale no larger");
        c.misc = static_cast<uint16_t>(cs.precision | (cs.scale << 8));
      }
    } else {
      c.var_index = slot++;
      if (cs.type == ColumnType::kText) {
        if (cs.size < 1 || cs.size > kMaxTextCharacters)
          return Refuse(table, "column " + cs.name + ": a Text size must be 1 to 255 characters");
        c.length = static_cast<uint16_t>(2 * cs.size);
      } else if (cs.type == ColumnType::kBinary) {
        c.length = kBinaryBytes;
      }
      // Text may be stored in the compressed form, as the product's new text fields allow.
      if (cs.type == ColumnType::kText || cs.type == ColumnType::kMemo)
        c.ext_flags = kColumnCompressed;
    }
    out.def.columns.push_back(c);
  }

  std::set<std::string> index_names;
  bool has_primary = false;
  for (const IndexSpec& is : wanted.indexes) {
    JET_RETURN_IF_ERROR(CheckName(table, "index", is.name));
    if (!index_names.insert(Lower(is.name)).second)
      return Refuse(table, "the index " + is.name + " is given twice");
    if (is.primary && has_primary) return Refuse(table, "more than one primary key");
    has_primary = has_primary || is.primary;
    if (is.columns.empty() || is.columns.size() > 10)
      return Refuse(table, "index " + is.name + " needs 1 to 10 columns");
    NewIndex index;
    index.name = is.name;
    index.primary = is.primary;
    index.flags = kIndexNewFormat;
    if (is.primary || is.unique) index.flags |= kIndexUnique;
    if (is.primary) index.flags |= kIndexRequired;
    std::set<int> used;
    for (const std::string& column : is.columns) {
      int found = -1;
      for (size_t i = 0; i < wanted.columns.size(); ++i)
        if (Lower(wanted.columns[i].name) == Lower(column)) found = static_cast<int>(i);
      if (found < 0) return Refuse(table, "index " + is.name + " names no column " + column);
      if (!used.insert(found).second)
        return Refuse(table, "index " + is.name + " names the column " + column + " twice");
      const ColumnType type = wanted.columns[found].type;
      if (type == ColumnType::kOle || type == ColumnType::kBinary)
        return Status(ErrorCode::kUnsupported, "table " + table + ", index " + is.name +
                                                   ": OLE and Binary columns cannot be indexed");
      index.columns.push_back({static_cast<uint16_t>(found), true});
    }
    out.def.indexes.push_back(index);
  }
  out.properties = properties.Encode();
  return out;
}

}  // namespace jet::create
