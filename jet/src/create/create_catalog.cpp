// Definitions of the system tables a new file holds.
//
// Columns are listed by name, as the product lists the columns of its system tables; each
// column's number gives its place in the row. System columns carry the "hidden" flag, and the
// owner and permission columns the security identifier flag.
#include "create/create_catalog.h"

namespace jet::create {

namespace {

using T = ColumnType;

constexpr uint8_t kSysFixed = kColumnFixed | kColumnUpdatable | kColumnHidden;
constexpr uint8_t kSysVar = kColumnUpdatable | kColumnHidden;

// The default also catches types that have no fixed size, so call this only for columns stored in
// the fixed part of the row.
uint16_t FixedLength(ColumnType t) {
  switch (t) {
    case T::kBoolean:
    case T::kByte:
      return 1;
    case T::kInteger:
      return 2;
    case T::kLong:
      return 4;
    default:
      return 8;  // Double, DateTime
  }
}

// The offset is given by hand and must not run into a neighbor. In MSysQueries, Attribute is one
// byte at 4, so Flag starts at 5 and, being two bytes, puts LvExtra at 7.
NewColumn Fixed(const char* name, ColumnType type, uint16_t number, uint16_t offset) {
  NewColumn c;
  c.name = name;
  c.type = type;
  c.number = number;
  c.fixed_offset = offset;
  c.length = FixedLength(type);
  c.flags = kSysFixed;
  return c;
}

// slot is the column's place among the variable columns only, while number counts all columns. In
// the tables below slots rise from 0 in order of column number, not in the order of listing.
NewColumn Var(const char* name, ColumnType type, uint16_t number, uint16_t slot, bool sid = false) {
  NewColumn c;
  c.name = name;
  c.type = type;
  c.number = number;
  c.var_index = slot;
  // Memo and OLE columns get a length of 0.
  c.length = (type == T::kText || type == T::kBinary) ? 510 : 0;
  c.flags = static_cast<uint8_t>(kSysVar | (sid ? kColumnSid : 0));
  return c;
}

// The columns are given by column number, not by place in the list, and their order is the order
// of the key.
NewIndex Index(const char* name, std::vector<uint16_t> columns, uint8_t flags, bool primary) {
  NewIndex index;
  index.name = name;
  for (uint16_t c : columns) index.columns.push_back({c, true});
  index.flags = flags;
  index.primary = primary;
  return index;
}

// Sets only the name, page, columns and indexes; page numbers and map pointers inside def are left
// for later.
SystemTable Make(const char* name, uint32_t page, std::vector<NewColumn> columns,
                 std::vector<NewIndex> indexes) {
  SystemTable t;
  t.name = name;
  t.page = page;
  t.def.system = true;
  t.def.columns = std::move(columns);
  t.def.indexes = std::move(indexes);
  return t;
}

}  // namespace

std::vector<SystemTable> SystemTables() {
  std::vector<SystemTable> tables;
  // The fixed columns fill 30 bytes without gaps: Id at 0, ParentId at 4, Type at 8, the two dates
  // at 10 and 18, Flags at 26. The unique index on ParentId and Name lets one name occur under
  // different parents but not twice under the same one.
  tables.push_back(
      Make("MSysObjects", 2,
           {Var("Connect", T::kMemo, 9, 3), Var("Database", T::kMemo, 8, 2),
            Fixed("DateCreate", T::kDateTime, kCatalogDateCreate, 10),
            Fixed("DateUpdate", T::kDateTime, kCatalogDateUpdate, 18),
            Fixed("Flags", T::kLong, kCatalogFlags, 26), Var("ForeignName", T::kText, 10, 4),
            Fixed("Id", T::kLong, kCatalogId, 0), Var("Lv", T::kOle, 13, 7),
            Var("LvExtra", T::kOle, 16, 10), Var("LvModule", T::kOle, 15, 9),
            Var("LvProp", T::kOle, 14, 8), Var("Name", T::kText, kCatalogName, 0),
            Var("Owner", T::kBinary, 6, 1, true), Fixed("ParentId", T::kLong, kCatalogParentId, 4),
            Var("RmtInfoLong", T::kOle, 12, 6), Var("RmtInfoShort", T::kBinary, 11, 5),
            Fixed("Type", T::kInteger, kCatalogType, 8)},
           {Index("ParentIdName", {kCatalogParentId, kCatalogName}, kIndexNewFormat | kIndexUnique,
                  false),
            Index("Id", {kCatalogId}, kIndexNewFormat | kIndexUnique, true)}));
  // Its index is neither unique nor primary, so one object can have several rows.
  tables.push_back(Make("MSysACEs", 3,
                        {Fixed("ACM", T::kLong, 2, 4), Fixed("FInheritable", T::kBoolean, 3, 0),
                         Fixed("ObjectId", T::kLong, 0, 0), Var("SID", T::kBinary, 1, 0, true)},
                        {Index("ObjectId", {0}, kIndexNewFormat | kIndexRequired, false)}));
  // The primary key is ObjectId, Attribute and Order, in that sequence, so rows of one object lie
  // together in the index, grouped by Attribute.
  tables.push_back(
      Make("MSysQueries", 4,
           {Fixed("Attribute", T::kByte, 1, 4), Var("Expression", T::kMemo, 5, 3),
            Fixed("Flag", T::kInteger, 6, 5), Fixed("LvExtra", T::kLong, 7, 7),
            Var("Name1", T::kText, 3, 1), Var("Name2", T::kText, 4, 2),
            Fixed("ObjectId", T::kLong, 0, 0), Var("Order", T::kBinary, 2, 0)},
           {Index("ObjectIdAttribute", {0, 1, 2}, kIndexNewFormat | kIndexUnique, true)}));
  // Column number 0, szRelationship, is variable, so the fixed columns are numbers 1 to 3. None of
  // the three indexes is unique: several rows may share a relationship name or a table name.
  tables.push_back(
      Make("MSysRelationships", 5,
           {Fixed("ccolumn", T::kLong, 2, 4), Fixed("grbit", T::kLong, 1, 0),
            Fixed("icolumn", T::kLong, 3, 8), Var("szColumn", T::kText, 5, 2),
            Var("szObject", T::kText, 4, 1), Var("szReferencedColumn", T::kText, 7, 4),
            Var("szReferencedObject", T::kText, 6, 3), Var("szRelationship", T::kText, 0, 0)},
           {Index("szRelationship", {0}, kIndexNewFormat | kIndexIgnoreNulls, false),
            Index("szObject", {4}, kIndexNewFormat | kIndexIgnoreNulls, false),
            Index("szReferencedObject", {6}, kIndexNewFormat | kIndexIgnoreNulls, false)}));
  return tables;
}

}  // namespace jet::create
