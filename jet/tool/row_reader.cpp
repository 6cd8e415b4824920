// Rows read and checked on their own thread; see row_reader.h.
#include "row_reader.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "json_input.h"

namespace mdbtool {

bool LineReader::Next(std::string_view* line) {
  for (;;) {
    const size_t end = buffer_.find('\n', start_);
    if (end != std::string::npos) {
      *line = std::string_view(buffer_).substr(start_, end - start_);
      start_ = end + 1;
      return true;
    }
    buffer_.erase(0, start_);
    start_ = 0;
    if (eof_) {
      if (buffer_.empty()) return false;
      buffer_.push_back('\n');  // a last line without its newline
      continue;
    }
    const size_t had = buffer_.size();
    buffer_.resize(had + kBlock);
    const size_t got = std::fread(buffer_.data() + had, 1, kBlock, in_);
    buffer_.resize(had + got);
    if (got < kBlock) {
      eof_ = true;
      failed_ = std::ferror(in_) != 0;
    }
  }
}

void LineReader::LetGoOfLongLine() {
  if (start_ <= kBlock) return;
  buffer_.erase(0, start_);
  buffer_.shrink_to_fit();
  start_ = 0;
}

namespace {

constexpr size_t kRowsPerBatch = 1024;
constexpr size_t kBatches = 4;  // in the queue, being filled and being inserted, at most

}  // namespace

struct RowReader::Batch {
  std::vector<jet::NamedValues> rows;  // the first `count` hold rows
  std::vector<long> lines;
  size_t count = 0;
  Got end = Got::kRow;  // kRow: more batches follow; else how the rows end after this one's
  long end_line = 0;    // the line the rows end at
  std::string error;
  std::exception_ptr thrown;
};

struct RowReader::Shared {
  Shared(FILE* in, const jet::TableDef& t) : input(in), table(t) {}
  LineReader input;
  const jet::TableDef table;  // a copy: the thread may outlive the reader (see ~RowReader)
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<Batch>> full;
  std::vector<std::unique_ptr<Batch>> empty;
  size_t made = 0;
  bool stop = false;
  bool reading = false;  // the thread is filling a batch (and may be waiting for input)
  std::thread thread;

  // The reading thread: fills batches until the rows end or the reader stops.
  void Read() {
    ColumnMemo memo;
    long line_number = 0;
    for (;;) {
      std::unique_ptr<Batch> batch;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || !empty.empty() || made < kBatches; });
        if (stop) break;
        if (!empty.empty()) {
          batch = std::move(empty.back());
          empty.pop_back();
        } else {
          batch.reset(new Batch);
          ++made;
        }
        reading = true;
      }
      batch->count = 0;
      try {
        Fill(batch.get(), &memo, &line_number);
      } catch (...) {
        batch->end = Got::kFailed;
        batch->thrown = std::current_exception();
      }
      const bool last = batch->end != Got::kRow;
      {
        std::lock_guard<std::mutex> lock(mutex);
        full.push_back(std::move(batch));
        reading = false;
      }
      changed.notify_all();
      if (last) break;
    }
  }

  void Fill(Batch* batch, ColumnMemo* memo, long* line_number) {
    std::string_view line;
    while (batch->count < kRowsPerBatch) {
      if (!input.Next(&line)) {
        batch->end = input.failed() ? Got::kFailed : Got::kEnd;
        batch->end_line = *line_number;
        return;
      }
      ++*line_number;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      if (batch->rows.size() == batch->count) {
        batch->rows.emplace_back();
        batch->lines.push_back(0);
      }
      if (!ParseRow(line, table, &batch->rows[batch->count], &batch->error, memo)) {
        batch->end = Got::kRefused;
        batch->end_line = *line_number;
        return;
      }
      // A line may be as long as the value it carries: it is let go once read.
      input.LetGoOfLongLine();
      batch->lines[batch->count++] = *line_number;
    }
  }
};

RowReader::RowReader(FILE* in, const jet::TableDef& table)
    : shared_(std::make_shared<Shared>(in, table)) {
  // The thread keeps the shared state alive for as long as it runs.
  std::shared_ptr<Shared> shared = shared_;
  shared_->thread = std::thread([shared] { shared->Read(); });
}

RowReader::~RowReader() {
  bool reading = false;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stop = true;
    reading = shared_->reading;
  }
  shared_->changed.notify_all();
  // A thread between batches returns at once. One filling a batch may be waiting for input
  // that has not come (rows were refused before the input ended): it is not waited for, as
  // the command's answer does not depend on it, and it ends with the process.
  if (reading) {
    shared_->thread.detach();
  } else {
    shared_->thread.join();
  }
}

RowReader::Got RowReader::Next(jet::NamedValues* row, long* line) {
  for (;;) {
    if (current_ && next_ < current_->count) {
      row->swap(current_->rows[next_]);
      *line = current_->lines[next_];
      ++next_;
      return Got::kRow;
    }
    if (current_ && current_->end != Got::kRow) {
      if (current_->thrown) std::rethrow_exception(current_->thrown);
      *line = current_->end_line;
      return current_->end;
    }
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (current_) shared_->empty.push_back(std::move(current_));
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [&] { return !shared_->full.empty(); });
    current_ = std::move(shared_->full.front());
    shared_->full.pop_front();
    next_ = 0;
  }
}

const std::string& RowReader::error() const {
  static const std::string none;
  return current_ ? current_->error : none;
}

}  // namespace mdbtool
