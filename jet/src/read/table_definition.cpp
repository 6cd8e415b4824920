// Reading a table definition: the page chain, then the fields in order, every count and length
// checked against the bytes that are there.
#include "read/table_definition.h"

#include <algorithm>
#include <string>

#include "format/text_codec.h"
#include "util/coding.h"
#include "util/errors.h"

namespace jet {

namespace {

// No definition the product writes needs more pages than this (255 columns with long names and
// many indexes fit in a few); a longer chain is a loop or damage.
constexpr size_t kMaxDefinitionPages = 64;
// Real indexes a table can have (Access allows 32) and logical ones (shared by relationships).
constexpr uint32_t kMaxIndexes = 1024;

// A cursor over the definition bytes that refuses to read past them.
class Reader {
 public:
  Reader(const std::vector<uint8_t>& bytes, size_t pos) : bytes_(bytes), pos_(pos) {}
  bool Has(size_t n) const { return pos_ <= bytes_.size() && bytes_.size() - pos_ >= n; }
  const uint8_t* At() const { return bytes_.data() + pos_; }
  void Skip(size_t n) { pos_ += n; }
  size_t pos() const { return pos_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_;
};

bool ReadName(Reader* r, std::string* name) {
  if (!r->Has(2)) return false;
  const uint16_t len = GetU16(r->At());
  r->Skip(2);
  if (!r->Has(len)) return false;
  *name = DecodeStoredText(r->At(), len);
  r->Skip(len);
  return true;
}

}  // namespace

bool ColumnLayout::known_type() const {
  switch (type_code) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0F:
    case 0x10:
      return true;
    default:
      return false;
  }
}

uint16_t ColumnLayout::fixed_size() const {
  switch (type_code) {
    case 0x01:
      return 0;  // Boolean: the value is the null-mask bit
    case 0x02:
      return 1;  // Byte
    case 0x03:
      return 2;  // Integer
    case 0x04:
      return 4;  // Long Integer
    case 0x05:
      return 8;  // Currency
    case 0x06:
      return 4;  // Single
    case 0x07:
      return 8;  // Double
    case 0x08:
      return 8;  // Date/Time
    case 0x0F:
      return 16;  // replication ID
    case 0x10:
      return 17;  // Decimal: sign byte and a 128-bit magnitude
    default:
      return length;
  }
}

int TableLayout::PositionOfNumber(uint16_t number) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].number == number) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// A fault of the definition read: kCorrupt naming its first page and the table.
class Damage {
 public:
  Damage(const std::string& path, const TableLayout& layout) : path_(path), layout_(layout) {}
  Status operator()(const std::string& what) const {
    return CorruptPage(path_, layout_.page, "table definition of '" + layout_.name + "': " + what);
  }

 private:
  const std::string& path_;
  const TableLayout& layout_;
};

// The counts of the header that size the parts after it.
struct PartCounts {
  uint16_t columns = 0;
  uint32_t indexes = 0;       // logical
  uint32_t real_indexes = 0;  // as stored
};

// The chain of definition pages from layout->page, gathered into layout->bytes: the first page
// whole, each further one after its page header.
Status ReadPageChain(Pager& pager, TableLayout* layout) {
  const std::string& path = pager.path();
  uint32_t page_no = layout->page;
  uint32_t from = layout->page;
  while (page_no != 0) {
    if (layout->pages.size() >= kMaxDefinitionPages ||
        std::find(layout->pages.begin(), layout->pages.end(), page_no) != layout->pages.end()) {
      return CorruptPage(path, from, "the table definition's page chain loops or never ends");
    }
    const std::string what = layout->pages.empty()
                                 ? "the catalog entry of table '" + layout->name + "'"
                                 : std::string("the table definition's next-page field");
    Result<PageRef> page = pager.ReadTyped(page_no, PageType::kTableDef, from, what);
    if (!page.ok()) return page.status();
    const Page& p = **page;
    if (layout->pages.empty()) {
      layout->bytes.assign(p.bytes, p.bytes + kPageSize);
    } else {
      layout->bytes.insert(layout->bytes.end(), p.bytes + TableDefPage::kPageHeaderSize,
                           p.bytes + kPageSize);
    }
    layout->pages.push_back(page_no);
    from = page_no;
    page_no = GetU32(p.bytes + TableDefPage::kNextPageOffset);
  }
  return Status::Ok();
}

// The fixed header: the table's own fields into *layout, the counts of its parts into *counts,
// which must be within what a definition can hold.
Status ReadHeader(TableLayout* layout, PartCounts* counts, const Damage& damaged) {
  const std::vector<uint8_t>& b = layout->bytes;
  layout->row_count = GetU32(b.data() + TableDefPage::kRowCountOffset);
  layout->next_autonumber = GetU32(b.data() + TableDefPage::kAutonumberOffset);
  layout->table_type = b[TableDefPage::kTableTypeOffset];
  layout->max_columns = GetU16(b.data() + TableDefPage::kMaxColumnsOffset);
  layout->var_columns = GetU16(b.data() + TableDefPage::kVarColumnsOffset);
  counts->columns = GetU16(b.data() + TableDefPage::kColumnCountOffset);
  counts->indexes = GetU32(b.data() + TableDefPage::kIndexCountOffset);
  counts->real_indexes = GetU32(b.data() + TableDefPage::kRealIndexCountOffset);
  layout->usage_map = RowPointer::FromRaw(GetU32(b.data() + TableDefPage::kUsageMapOffset));
  layout->free_space_map =
      RowPointer::FromRaw(GetU32(b.data() + TableDefPage::kFreeSpaceMapOffset));

  if (counts->columns == 0 || counts->columns > TableLayout::kMaxColumns) {
    return damaged("it claims " + std::to_string(counts->columns) + " columns");
  }
  if (counts->real_indexes > kMaxIndexes || counts->indexes > kMaxIndexes) {
    return damaged("it claims " + std::to_string(counts->indexes) + " indexes");
  }
  return Status::Ok();
}

// The column descriptors, then their names; the columns sorted into column order, each fixed
// one inside a row and no number used twice.
Status ReadColumns(Reader* r, uint16_t count, TableLayout* layout, const Damage& damaged) {
  if (!r->Has(ColumnLayout::kSize * count)) return damaged("the column descriptors are cut off");
  std::vector<ColumnLayout> columns(count);
  for (ColumnLayout& c : columns) {
    const uint8_t* d = r->At();
    c.type_code = d[0];
    c.number = GetU16(d + 5);
    c.var_index = GetU16(d + 7);
    c.sort_order = GetU16(d + 11);
    c.precision = d[11];
    c.scale = d[12];
    c.code_page = GetU16(d + 13);
    c.flags = d[15];
    c.ext_flags = d[16];
    c.fixed_offset = GetU16(d + 21);
    c.length = GetU16(d + 23);
    r->Skip(ColumnLayout::kSize);
  }
  for (ColumnLayout& c : columns) {
    if (!ReadName(r, &c.name)) return damaged("the column names are cut off");
  }
  for (const ColumnLayout& c : columns) {
    if (c.fixed()) {
      const uint32_t end = static_cast<uint32_t>(c.fixed_offset) + c.fixed_size();
      if (end > kPageSize) {
        return damaged("column '" + c.name + "' lies outside any row (offset " +
                       std::to_string(c.fixed_offset) + ")");
      }
      layout->fixed_area_end = std::max(layout->fixed_area_end, end);
    }
  }
  std::stable_sort(
      columns.begin(), columns.end(),
      [](const ColumnLayout& a, const ColumnLayout& b) { return a.number < b.number; });
  for (size_t i = 1; i < columns.size(); ++i) {
    if (columns[i].number == columns[i - 1].number) {
      return damaged("two columns share the number " + std::to_string(columns[i].number));
    }
  }
  layout->columns = std::move(columns);
  return Status::Ok();
}

// The real indexes' descriptors, each with the distinct-key count read before the columns;
// every column they name must be one of the table's.
Status ReadRealIndexes(Reader* r, const std::vector<uint32_t>& row_counts, TableLayout* layout,
                       const Damage& damaged) {
  const size_t count = row_counts.size();
  if (!r->Has(RealIndexLayout::kSize * count)) return damaged("the index descriptors are cut off");
  layout->real_indexes.resize(count);
  for (size_t i = 0; i < count; ++i) {
    RealIndexLayout& ri = layout->real_indexes[i];
    const uint8_t* d = r->At();
    for (size_t k = 0; k < RealIndexLayout::kMaxColumns; ++k) {
      const uint16_t number = GetU16(d + 4 + 3 * k);
      if (number == RealIndexLayout::kNoColumn) continue;
      if (layout->PositionOfNumber(number) < 0) {
        return damaged("an index names column number " + std::to_string(number) +
                       ", which the table does not have");
      }
      ri.columns.push_back({number, d[4 + 3 * k + 2] != 0x00});  // 0x01 ascending, 0x00 descending
    }
    ri.row_count = row_counts[i];
    ri.usage_map = RowPointer::FromRaw(GetU32(d + 34));
    ri.first_page = GetU32(d + 38);
    ri.flags = d[46];  // after 4 bytes the product leaves uninitialised
    r->Skip(RealIndexLayout::kSize);
  }
  return Status::Ok();
}

// The logical indexes, then their names; each must refer to a real index.
Status ReadLogicalIndexes(Reader* r, const PartCounts& counts, TableLayout* layout,
                          const Damage& damaged) {
  if (!r->Has(LogicalIndexLayout::kSize * counts.indexes))
    return damaged("the index list is cut off");
  layout->indexes.resize(counts.indexes);
  for (LogicalIndexLayout& li : layout->indexes) {
    const uint8_t* d = r->At();
    li.number = GetU32(d + 4);
    li.real_index = GetU32(d + 8);
    li.related_index = GetI32(d + 13);
    li.related_table_page = GetU32(d + 17);
    li.kind = d[23];
    if (li.real_index >= counts.real_indexes) {
      return damaged("an index refers to real index " + std::to_string(li.real_index) + " of " +
                     std::to_string(counts.real_indexes));
    }
    r->Skip(LogicalIndexLayout::kSize);
  }
  for (LogicalIndexLayout& li : layout->indexes) {
    if (!ReadName(r, &li.name)) return damaged("the index names are cut off");
  }
  return Status::Ok();
}

// The long value columns' maps, up to the 0xFFFF that ends the list. Reading needs none of
// them: a list cut short keeps what it holds.
void ReadLongValueMaps(Reader* r, TableLayout* layout) {
  while (r->Has(10) && GetU16(r->At()) != 0xFFFF) {
    LongValueMapsLayout m;
    m.column_number = GetU16(r->At());
    m.usage_map = RowPointer::FromRaw(GetU32(r->At() + 2));
    m.free_space_map = RowPointer::FromRaw(GetU32(r->At() + 6));
    layout->long_value_maps.push_back(m);
    r->Skip(10);
  }
}

}  // namespace

Result<std::shared_ptr<const TableLayout>> TableLayout::Read(
    Pager& pager, uint32_t first_page, std::string name,
    std::shared_ptr<const TableProperties> properties) {
  auto layout = std::make_shared<TableLayout>();
  layout->name = std::move(name);
  layout->page = first_page;
  layout->properties = std::move(properties);

  // Page 0 is the header, never a definition; a catalog entry naming it is damaged.
  if (first_page == 0) {
    return CorruptPage(pager.path(), kCatalogTableDefPage,
                       "the catalog entry of table '" + layout->name + "' names page 0");
  }
  JET_RETURN_IF_ERROR(ReadPageChain(pager, layout.get()));
  const Damage damaged(pager.path(), *layout);
  PartCounts counts;
  JET_RETURN_IF_ERROR(ReadHeader(layout.get(), &counts, damaged));

  // The parts after the header, in the order they are stored.
  Reader r(layout->bytes, TableDefPage::kHeaderSize);
  if (!r.Has(TableDefPage::kRealIndexCounterSize * counts.real_indexes))
    return damaged("the index counters are cut off");
  std::vector<uint32_t> real_row_counts(counts.real_indexes);
  for (uint32_t i = 0; i < counts.real_indexes; ++i) {
    real_row_counts[i] = GetU32(r.At() + 4);
    r.Skip(TableDefPage::kRealIndexCounterSize);
  }
  JET_RETURN_IF_ERROR(ReadColumns(&r, counts.columns, layout.get(), damaged));
  JET_RETURN_IF_ERROR(ReadRealIndexes(&r, real_row_counts, layout.get(), damaged));
  JET_RETURN_IF_ERROR(ReadLogicalIndexes(&r, counts, layout.get(), damaged));
  ReadLongValueMaps(&r, layout.get());
  return std::shared_ptr<const TableLayout>(std::move(layout));
}

std::string TableLayout::WithoutCounts(const Page& first) {
  if (GetU32(first.bytes + TableDefPage::kNextPageOffset) != 0) return std::string();
  std::string bytes(reinterpret_cast<const char*>(first.bytes), kPageSize);
  auto blank = [&bytes](size_t at) {
    if (at + 4 <= bytes.size()) std::fill_n(bytes.begin() + static_cast<long>(at), 4, '\0');
  };
  blank(TableDefPage::kRowCountOffset);
  blank(TableDefPage::kAutonumberOffset);
  const uint32_t real_indexes = GetU32(first.bytes + TableDefPage::kRealIndexCountOffset);
  for (uint32_t i = 0; i < real_indexes && i < kMaxIndexes; ++i) {
    blank(TableDefPage::kHeaderSize + TableDefPage::kRealIndexCounterSize * i + 4);
  }
  return bytes;
}

TableDef TableLayout::ToTableDef() const {
  TableDef def;
  def.name = name;
  def.row_count = row_count;
  def.columns.reserve(columns.size());
  for (const ColumnLayout& c : columns) {
    ColumnDef col;
    col.name = c.name;
    col.type = c.known_type() ? c.type() : ColumnType::kBinary;
    col.number = c.number;
    col.size = c.fixed() ? c.fixed_size() : c.length;
    col.fixed = c.fixed();
    col.nullable = (c.flags & ColumnLayout::kNullableFlag) != 0;
    col.autonumber = (c.flags & ColumnLayout::kAutonumberFlag) != 0;
    if (const ColumnProperties* p = properties ? properties->Find(c.name) : nullptr) {
      if (p->required.value_or(false)) col.nullable = false;
      col.default_value = p->default_value.value_or("");
      col.allow_zero_length = p->allow_zero_length.value_or(true);
    }
    if (c.type() == ColumnType::kNumeric) {
      col.precision = c.precision;
      col.scale = c.scale;
    }
    def.columns.push_back(std::move(col));
  }
  for (const LogicalIndexLayout& li : indexes) {
    const RealIndexLayout& ri = real_indexes[li.real_index];
    IndexDef idx;
    idx.name = li.name;
    for (const RealIndexLayout::Column& c : ri.columns) {
      idx.columns.push_back({PositionOfNumber(c.number), c.ascending});
    }
    idx.primary = li.kind == LogicalIndexLayout::kPrimaryKind;
    idx.unique = idx.primary || (ri.flags & RealIndexLayout::kUniqueFlag) != 0;
    idx.ignore_nulls = (ri.flags & RealIndexLayout::kIgnoreNullsFlag) != 0;
    idx.foreign = li.kind == LogicalIndexLayout::kForeignKind;
    def.indexes.push_back(std::move(idx));
  }
  return def;
}

}  // namespace jet
