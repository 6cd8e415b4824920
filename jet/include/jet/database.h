// The engine's public interface: open, create and scan an Access 2000 (Jet 4) database file, and
// insert, update and delete its rows.
//
// Promises kept behind this interface:
// - Table order is insertion order: a scan visits rows in the order they were added; a new row
//   comes after every live row of its table.
// - Every write (Insert, Update, Delete and the bulk writes) is one atomic save: after a crash at
//   any instant the next open finds the file readable, with that save whole or absent.
// - A handle sees what another handle (in this process or another) saved at its next read.
// - Indexes stay true; a table whose indexes the engine cannot maintain is read-only.
// - A damaged file gives a Status naming the file, the page and what was wrong, never a crash.
// - A file's saves live in the file and in its journal beside it ("<file>-journal") until a
//   writer closes the file, which puts them all into the file and empties the journal. A user
//   may copy, move, back up and restore the file together with its journal, at any instant,
//   even while a save is going in or after a power loss, to another folder or disk, under
//   another device number or inode: the first open of the pair (read-only too) completes every
//   save the journal holds. The file alone may be copied, moved or restored once no writer has
//   it open. A journal beside a file it does not belong to (another file's, or one left when
//   the file was replaced) is neither played onto it nor dropped: every open refuses with
//   kCorrupt, naming both files, and leaves both as they are; moving the journal away (or back
//   beside its own file) ends the refusal.
// - A write that fails with kUncertain may or may not be in the file (the disk failed so that
//   its journal record could be neither synced nor wiped): the next open shows which. Any other
//   failed write is not in the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jet/status.h"
#include "jet/value.h"

namespace jet {

enum class OpenMode { kReadOnly, kReadWrite };

struct ColumnDef {
  std::string name;
  ColumnType type = ColumnType::kText;
  uint16_t number = 0;      // the column's number in the table definition
  uint16_t size = 0;        // bytes of a fixed value; maximum bytes of a text (2 per character)
  bool fixed = false;       // stored in the fixed part of the row
  bool nullable = true;     // false: a value is required (the column's Required property)
  bool autonumber = false;  // Long Integer filled by the engine on insert
  uint8_t precision = 0;    // Decimal only
  uint8_t scale = 0;        // Decimal only
  // The column's default value as the table's properties hold it ("0", "\"abc\"", "Now()"),
  // empty when it has none. An insert that leaves the column out stores its value.
  std::string default_value;
  bool allow_zero_length = true;  // Text and Memo: false refuses an empty text
};

struct IndexColumn {
  int column = 0;  // position in TableDef::columns
  bool ascending = true;
};

struct IndexDef {
  std::string name;
  std::vector<IndexColumn> columns;
  bool primary = false;
  bool unique = false;
  bool ignore_nulls = false;
  bool foreign = false;  // a relationship's index; the engine checks no referential rule
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;  // in column order (as shown, as exported)
  std::vector<IndexDef> indexes;
  uint32_t row_count = 0;
  bool writable = true;          // false: opened read-only, or an index kind not maintained
  std::string read_only_reason;  // why writable is false

  // Position in `columns` of the column called `name` (case-insensitive), or -1.
  int ColumnIndex(std::string_view name) const;
};

// Where a row lives: its data page and its slot there. Stable while the row lives, including
// across updates that move its data to an overflow page.
struct RowId {
  uint32_t page = 0;
  uint16_t slot = 0;
  bool operator==(const RowId&) const = default;
};

// Where Cursor::ReadWholeNumbers puts one column's values: those of the block's row r at
// values[r] and present[r] (0 for a null, whose value is 0).
struct WholeNumberTarget {
  int column = 0;  // a position in TableDef::columns
  int64_t* values = nullptr;
  uint8_t* present = nullptr;
};

// A walk over one table in table order. A cursor stands on a row or at the end. It re-reads the
// file when another handle has saved since its last read, so a move always sees the latest rows.
class Cursor {
 public:
  virtual ~Cursor() = default;

  virtual const TableDef& table() const = 0;

  // Moves; each returns a non-Ok Status only when the file cannot be read (damage, I/O).
  // After a move past the last row, or on an empty table, at_end() is true.
  virtual Status MoveFirst() = 0;
  virtual Status MoveNext() = 0;
  virtual Status MovePrevious() = 0;  // before the first row: at_end() is true
  virtual Status MoveLast() = 0;
  // Stands on the row `id`; kNotFound when it is no longer live.
  virtual Status MoveTo(RowId id) = 0;
  virtual bool at_end() const = 0;

  // The current row; only when !at_end().
  virtual RowId row_id() const = 0;
  // The value of column `column` (a position in table().columns) of the current row. A value
  // kept apart from its row (a memo, an OLE object) that reads as damaged because another
  // handle's save freed or moved it since the row was read is read from the row as that save
  // left it; kNotFound when the save deleted the row.
  virtual Result<Value> Get(int column) const = 0;
  // Fast path for whole-number columns (Byte, Integer, Long, Boolean): false when null.
  virtual bool GetInt(int column, int64_t* out) const = 0;
  // Reads the fields GetInt reads (a field it cannot read is null) of up to `max_rows` rows,
  // from the current one on in table order, and moves past them: a scan of many rows without a
  // call per field and row. `*read` is how many rows were read, 0 at the end, also when a move
  // fails (then a non-Ok Status, as the moves give it, only when the file cannot be read).
  virtual Status ReadWholeNumbers(std::span<const WholeNumberTarget> targets, size_t max_rows,
                                  size_t* read);
};

// A column of a table to be created. Sizes: Text `size` is in characters (1..255).
struct ColumnSpec {
  std::string name;
  ColumnType type = ColumnType::kText;
  uint16_t size = 0;  // Text: characters; others: ignored
  bool required = false;
  bool autonumber = false;  // Long only
  uint8_t precision = 18;   // Decimal only
  uint8_t scale = 0;        // Decimal only
};

struct IndexSpec {
  std::string name;
  std::vector<std::string> columns;  // column names, ascending
  bool primary = false;
  bool unique = false;
};

struct TableSpec {
  std::string name;
  std::vector<ColumnSpec> columns;
  std::vector<IndexSpec> indexes;
};

class Database {
 public:
  virtual ~Database() = default;

  // Opens an existing Jet 4 file. Refuses, each with its own code and a clear message, a file
  // that is not a database, a Jet 3 or ACE file, and an encrypted or password-protected one.
  // A read-write handle keeps the file shareable with other handles and processes.
  static Result<std::unique_ptr<Database>> Open(const std::string& path, OpenMode mode);

  // Creates a new file holding the system tables an empty database has, then the given user
  // tables, and returns a read-write handle. Refuses to replace an existing file.
  static Result<std::unique_ptr<Database>> Create(const std::string& path,
                                                  const std::vector<TableSpec>& tables);

  virtual const std::string& path() const = 0;
  virtual OpenMode mode() const = 0;

  // The user tables, in catalog order.
  virtual Result<std::vector<std::string>> TableNames() = 0;
  // A table's definition, by name without regard to case.
  virtual Result<TableDef> GetTable(std::string_view name) = 0;
  // A cursor on a table, standing on its first row (or at the end when it is empty).
  virtual Result<std::unique_ptr<Cursor>> OpenCursor(std::string_view table) = 0;

  // Writes. Each is one atomic save, serialised with other writers by a file lock.
  // Values are checked and converted for their columns before anything is written; a refusal
  // names the column (or index) and the value and leaves the file unchanged. A column an insert
  // leaves out gets its default value (ColumnDef::default_value), else null; a default the
  // engine cannot evaluate refuses the insert. A row left with null in a required column, or
  // with an empty text where the column allows none, is refused (insert and update alike).
  virtual Result<RowId> Insert(std::string_view table, const NamedValues& values) = 0;
  virtual Status Update(std::string_view table, RowId row, const NamedValues& changes) = 0;
  virtual Status Delete(std::string_view table, RowId row) = 0;
  // Bulk writes, each one atomic save however many rows it touches (all of them or none),
  // and much faster than a save per row: for emptying and refilling a table.
  // The rows go in order after the table's last row; the result holds their RowIds.
  virtual Result<std::vector<RowId>> InsertMany(std::string_view table,
                                                const std::vector<NamedValues>& rows) = 0;
  // The same for rows handed over one at a time, for inputs too large to hold as values: `next`
  // fills in the next row and returns true, false after the last; a non-Ok Status from it
  // refuses the whole save. Each row is checked and converted as Insert does, against the
  // table and the rows before it; nothing reaches the file before `next` has returned false.
  // Returns the number of rows inserted.
  using RowSource = std::function<Result<bool>(NamedValues* row)>;
  virtual Result<uint64_t> InsertFrom(std::string_view table, const RowSource& next) = 0;
  // Deletes every row of the table.
  virtual Status DeleteAll(std::string_view table) = 0;
  // Replaces the whole content of a table in one atomic save: every live row is deleted, then
  // `rows` are inserted in their order (so a scan afterwards visits them in that order). Each row
  // is checked and converted as Insert does; a refusal of any row refuses the whole save, leaves
  // the file unchanged, and its message says which row of `rows` (counted from 1) was refused.
  virtual Status ReplaceRows(std::string_view table, const std::vector<NamedValues>& rows) = 0;

  // A number that changes whenever the file's contents may have changed since it was last
  // asked: a save by this handle or by any other (in this process or another). Cheap enough to
  // ask before every use of cached data; equal numbers mean nothing was saved in between.
  virtual Result<uint64_t> DataVersion() = 0;

  // What went wrong after a save was made, one message each, taken (cleared) by the call. A
  // write returns Ok once its save is made: its journal record is on the disk. Should the disk
  // then refuse writing the file's pages, the save is completed from the journal, at once or at
  // the next read or open, and the trouble is reported here instead of as the write's error.
  virtual std::vector<std::string> TakeWarnings() { return {}; }

  // Walks every table and index; one line for each fault found, empty when the file is sound.
  // What is not damage but worth knowing goes to `notes` (when given): a table definition whose
  // row count is not the number of rows it holds, a stale figure the product itself leaves
  // (the engine's next save on the table makes it right); the number of an index's entries
  // that could not be verified, as the engine cannot build their rows' keys.
  virtual Result<std::vector<std::string>> Check(std::vector<std::string>* notes = nullptr) = 0;
};

}  // namespace jet
