// TableCursor: the scan of one table in table order.
//
// Table order: the data pages the table's usage map lists, in ascending page order, and on each
// page its rows in slot order. Deleted rows are skipped. A row whose slot is an overflow pointer
// is read where the pointer leads (that target is marked deleted on its own page, so the scan
// does not visit it twice). Pages the map lists that are not data pages of this table are
// skipped.
//
// Freshness: at every page change (and at MoveFirst, MoveLast and MoveTo) the cursor asks the
// pager to Refresh(). When the pager's generation moved, another handle has written: the cursor
// reads the table definition and the usage map again and carries on from where it stood, so
// rows added behind it are seen. A block read (ReadWholeNumbers) is one read: it asks at its
// first page change, at the first change after it read pages from the file (as a walk does,
// so that pages read while a save went in are not used, and a save found then has the page
// read again), and at the table's end; the pages it takes from memory in between are as the
// last check found them. So it sees every save made before it began, and a save made while it
// runs at the latest after its next file read, or by the next read. A long value is read after
// its row: when a save freed or moved it meanwhile (what is read then looks damaged), Get reads
// the row again as the file now holds it.
//
// Moves: MoveNext at the end stays at the end; MovePrevious before the first row goes to the
// end, and MovePrevious at the end goes to the last row.
//
// The current row's frame (RowView) is decoded once per move; Get and GetInt read from it. GetInt
// never allocates; ReadWholeNumbers walks the rows of a page with no call per row or field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/row_format.h"
#include "jet/database.h"
#include "read/pager.h"
#include "read/table_definition.h"

namespace jet {

class TableCursor : public Cursor {
 public:
  // Opens a cursor on the table whose definition starts on `table_page`; stands on the first row.
  static Result<std::unique_ptr<TableCursor>> Open(std::shared_ptr<Pager> pager,
                                                   uint32_t table_page, std::string name,
                                                   bool writable, std::string read_only_reason);

  const TableDef& table() const override { return def_; }
  Status MoveFirst() override;
  Status MoveNext() override;
  Status MovePrevious() override;
  Status MoveLast() override;
  Status MoveTo(RowId id) override;
  bool at_end() const override { return at_end_; }
  RowId row_id() const override { return RowId{position_page_, position_slot_}; }
  Result<Value> Get(int column) const override;
  bool GetInt(int column, int64_t* out) const override;
  // The rows of a page one after another, each field read as GetInt reads it.
  Status ReadWholeNumbers(std::span<const WholeNumberTarget> targets, size_t max_rows,
                          size_t* read) override;

  // The decoded definition this cursor reads with (for the engine's own write paths).
  const std::shared_ptr<const TableLayout>& layout() const { return layout_; }

 private:
  // How GetInt reads a column.
  enum class FastKind : uint8_t { kOther, kBoolean, kByte, kInteger, kLong };
  // What GetInt needs of a column, flat.
  struct FastColumn {
    FastKind kind = FastKind::kOther;
    uint8_t type_code = 0;
    bool fixed = false;
    uint16_t number = 0;
    uint16_t offset = 0;  // from the row's first byte
  };

  TableCursor(std::shared_ptr<Pager> pager, uint32_t table_page, std::string name);
  // GetInt's reading of one column of a row.
  static bool ReadInt(const RowView& row, const FastColumn& c, int64_t* out);
  // Reads the definition and the usage map, again while a save tears them.
  Status Load();
  Status LoadDefinitionAndMap();
  Status RefreshIfChanged(bool* changed);
  // After `fault` while walking: when another handle's save was being written as a page was
  // read, waits for that save to finish, reloads and returns Ok so that the walk tries again;
  // otherwise (or after too many tries) returns `fault`.
  Status RetryIfTornRead(Status fault, int* retries);
  // After `fault` from reading a value of the current row (a long value lies on pages of its
  // own, read after the row): when a save went in meanwhile, which may have moved or freed the
  // value, reads the row again as the file now holds it and the value from it; kNotFound when
  // the save deleted the row. Otherwise returns `fault`.
  Result<Value> GetAfterSave(int column, Status fault);
  // `forward`: for a walk forward, which reads the table's following pages with it.
  Status LoadPage(uint32_t page_no, bool forward = false);
  // Stands on `slot` of the walked page if it holds a live row (*live). False when the row is
  // damaged; the error is then in error_. No Status on the way: this runs once per row.
  bool TryRow(uint16_t slot, bool* live);
  bool StandOnPlainRow(uint16_t slot);
  // The frame of the plain row in `slot` of the walked page, without standing on it.
  bool PlainRowAt(uint16_t slot, RowView* view) const;
  bool Fail(Status status);
  Status SeekForward(uint32_t page_no, uint32_t slot);
  // Whether the usage map lists no page after `page_no`.
  bool AtLastPage(uint32_t page_no) const;
  Status SeekBackward(uint32_t page_no, uint32_t slot);

  std::shared_ptr<Pager> pager_;
  uint32_t table_page_;
  std::string name_;
  bool writable_ = false;
  std::string read_only_reason_;

  std::shared_ptr<const TableLayout> layout_;
  TableDef def_;
  std::vector<FastColumn> fast_;
  std::vector<uint32_t> pages_;  // the usage map's pages, ascending
  uint64_t generation_ = 0;

  // The page being walked: its number, buffer and slot count (0 when it is not this table's).
  PageRef page_;
  uint32_t page_no_ = 0;
  uint16_t slot_count_ = 0;

  // The current row.
  bool at_end_ = true;
  uint32_t position_page_ = 0;
  uint16_t position_slot_ = 0;
  PageRef row_page_;  // the page holding the row's data (another page for an overflow row)
  RowView row_;
  Status error_;  // why the last TryRow failed
  // During ReadWholeNumbers; and whether it looked for writes by others yet (SeekForward).
  bool in_block_read_ = false;
  bool block_looked_ = false;
};

}  // namespace jet
