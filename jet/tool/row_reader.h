// RowReader: the JSON Lines rows of a stream, read and checked on a thread of their own.
//
// Reading and checking a line (ParseRow) is about a quarter of what a bulk insert costs, and
// nothing of it depends on the engine: while the engine inserts one batch of rows, the next is
// read. Rows come back in input order, each with its line number, exactly as reading them one by
// one would give them; a refused line ends the rows where reading it would have. Batches go
// through a queue of a few at a time and are used again, so memory stays bounded whatever the
// input's length and a row costs no allocation once the batches have grown.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "jet/database.h"

namespace mdbtool {

// The lines of a stream, read a large block at a time.
class LineReader {
 public:
  explicit LineReader(FILE* in) : in_(in) {}
  // The next line without its newline; false at the end (or when reading failed).
  bool Next(std::string_view* line);
  bool failed() const { return failed_; }
  // Gives back the memory of the line just read when it was long.
  void LetGoOfLongLine();

 private:
  static constexpr size_t kBlock = 1 << 20;
  FILE* in_;
  std::string buffer_;
  size_t start_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

class RowReader {
 public:
  enum class Got {
    kRow,      // *row holds the next row
    kEnd,      // the input has no more rows
    kRefused,  // the line refused: error() says why
    kFailed,   // the input could not be read
  };
  // Starts reading `in` (lines of JSON objects for `table`; blank lines are passed over).
  RowReader(FILE* in, const jet::TableDef& table);
  // Stops the reading; a read still waiting for input is left to end with the process.
  ~RowReader();
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  // The next row into *row (whose old contents may be used again), with its line number (from
  // 1) in *line; otherwise the number of the refused line, or of the last line read. The reading
  // thread's exceptions (out of memory) are thrown here.
  Got Next(jet::NamedValues* row, long* line);
  const std::string& error() const;

 private:
  struct Shared;
  struct Batch;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<Batch> current_;
  size_t next_ = 0;
};

}  // namespace mdbtool
