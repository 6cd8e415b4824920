// Fuzz target: any bytes as a database file. Opens it, lists its tables, and reads every value of
// every row of every table, forwards and backwards. Whatever the bytes, the engine must return a
// Status, never crash, hang, or read outside what it was given.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jet/database.h"

namespace {

// Rows read per table at most, so that one input cannot take long.
constexpr int kMaxRows = 20000;

void ReadTable(jet::Database& db, const std::string& name) {
  auto def = db.GetTable(name);
  auto cursor = db.OpenCursor(name);
  if (!cursor.ok()) return;
  jet::Cursor& c = **cursor;
  const int columns = static_cast<int>(c.table().columns.size());
  int rows = 0;
  while (!c.at_end() && rows++ < kMaxRows) {
    for (int i = 0; i < columns; ++i) {
      auto value = c.Get(i);
      int64_t v = 0;
      c.GetInt(i, &v);
      (void)value;
    }
    const jet::RowId id = c.row_id();
    if (!c.MoveNext().ok()) break;
    if (rows == 1 && !c.at_end()) {
      (void)c.MoveTo(id);
      (void)c.MoveNext();
    }
  }
  if (c.MoveLast().ok()) {
    for (int back = 0; back < 16 && !c.at_end(); ++back) {
      if (!c.MovePrevious().ok()) break;
    }
  }
  // The block read over the same rows, every column at once.
  if (!c.MoveFirst().ok()) return;
  constexpr size_t kBlock = 100;
  std::vector<int64_t> values(static_cast<size_t>(columns) * kBlock);
  std::vector<uint8_t> present(values.size());
  std::vector<jet::WholeNumberTarget> targets;
  for (int i = 0; i < columns; ++i) {
    targets.push_back({i, values.data() + i * kBlock, present.data() + i * kBlock});
  }
  for (int total = 0; total < kMaxRows;) {
    size_t read = 0;
    if (!c.ReadWholeNumbers(targets, kBlock, &read).ok() || read == 0) break;
    total += static_cast<int>(read);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The engine reads files by path; an in-memory file keeps the disk out of it.
  const int fd = memfd_create("fuzz.mdb", 0);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A file that ends inside a page is refused at once (a test shows that); the input is made a
  // whole number of pages so that what it holds is read.
  constexpr size_t kPage = 4096;
  if (size % kPage != 0 && ftruncate(fd, static_cast<off_t>((size / kPage + 1) * kPage)) != 0) {
    close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
  if (db.ok()) {
    auto names = (*db)->TableNames();
    if (names.ok()) {
      for (const std::string& name : *names) ReadTable(**db, name);
    }
    // The catalog itself, and a name that is not there.
    ReadTable(**db, "MSysObjects");
    ReadTable(**db, "no such table");
  }
  close(fd);
  return 0;
}
