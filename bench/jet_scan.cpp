// The engine's reading speed: a full scan of PROCESS_PLAN_STEP in ostrevan-100k.mdb (100,000 rows
// of five Integer columns), as the screens scan it: open the file, walk every row, read every
// field. Reported as rows per second (goal: 40 million or more for the block read).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "jet/database.h"

namespace {

const std::string kFile = std::string(OSTREVAN_SHARED_DIR) + "/fixtures/jet4/ostrevan-100k.mdb";

// Opens the file and a cursor on the steps; null (the benchmark skipped) when either fails.
std::unique_ptr<jet::Cursor> OpenSteps(benchmark::State& state,
                                       std::unique_ptr<jet::Database>* db) {
  auto opened = jet::Database::Open(kFile, jet::OpenMode::kReadOnly);
  if (!opened.ok()) {
    state.SkipWithError(opened.status().message().c_str());
    return nullptr;
  }
  *db = std::move(*opened);
  auto cursor = (*db)->OpenCursor("PROCESS_PLAN_STEP");
  if (!cursor.ok()) {
    state.SkipWithError(cursor.status().message().c_str());
    return nullptr;
  }
  return std::move(*cursor);
}

// Open, walk, read every field with the whole-number fast path.
void BM_OpenScanGetInt(benchmark::State& state) {
  if (!std::filesystem::exists(kFile)) {
    state.SkipWithError("fixture ostrevan-100k.mdb not found");
    return;
  }
  int64_t rows = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    std::unique_ptr<jet::Cursor> cursor = OpenSteps(state, &db);
    if (!cursor) return;
    jet::Cursor& c = *cursor;
    const int columns = static_cast<int>(c.table().columns.size());
    while (!c.at_end()) {
      for (int i = 0; i < columns; ++i) {
        int64_t v = 0;
        if (c.GetInt(i, &v)) checksum += v;
      }
      ++rows;
      if (!c.MoveNext().ok()) break;
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenScanGetInt)->Unit(benchmark::kMillisecond);

// Open, then every field of every row read a block of rows at a time (ReadWholeNumbers), as the
// dump and the part screen's step list read.
void BM_OpenScanBlocks(benchmark::State& state) {
  if (!std::filesystem::exists(kFile)) {
    state.SkipWithError("fixture ostrevan-100k.mdb not found");
    return;
  }
  constexpr size_t kBlock = 512;
  std::vector<std::vector<int64_t>> values;
  std::vector<std::vector<uint8_t>> present;
  int64_t rows = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    std::unique_ptr<jet::Cursor> cursor = OpenSteps(state, &db);
    if (!cursor) return;
    jet::Cursor& c = *cursor;
    const size_t columns = c.table().columns.size();
    values.resize(columns, std::vector<int64_t>(kBlock));
    present.resize(columns, std::vector<uint8_t>(kBlock));
    std::vector<jet::WholeNumberTarget> targets;
    for (size_t i = 0; i < columns; ++i) {
      targets.push_back({static_cast<int>(i), values[i].data(), present[i].data()});
    }
    for (;;) {
      size_t read = 0;
      const jet::Status status = c.ReadWholeNumbers(targets, kBlock, &read);
      if (!status.ok()) {
        state.SkipWithError(status.message().c_str());
        return;
      }
      if (read == 0) break;
      for (size_t i = 0; i < columns; ++i) {
        for (size_t r = 0; r < read; ++r) checksum += values[i][r];
      }
      rows += static_cast<int64_t>(read);
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenScanBlocks)->Unit(benchmark::kMillisecond);

// The same walk through Get (a Value per field), as generic callers read.
void BM_OpenScanGet(benchmark::State& state) {
  if (!std::filesystem::exists(kFile)) {
    state.SkipWithError("fixture ostrevan-100k.mdb not found");
    return;
  }
  int64_t rows = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    std::unique_ptr<jet::Database> db;
    std::unique_ptr<jet::Cursor> cursor = OpenSteps(state, &db);
    if (!cursor) return;
    jet::Cursor& c = *cursor;
    const int columns = static_cast<int>(c.table().columns.size());
    while (!c.at_end()) {
      for (int i = 0; i < columns; ++i) {
        auto v = c.Get(i);
        if (v.ok()) checksum += v->int_value();
      }
      ++rows;
      if (!c.MoveNext().ok()) break;
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenScanGet)->Unit(benchmark::kMillisecond);

// The walk alone, on a file opened once (pages come from the pager's cache where they fit).
void BM_ScanOpenFile(benchmark::State& state) {
  if (!std::filesystem::exists(kFile)) {
    state.SkipWithError("fixture ostrevan-100k.mdb not found");
    return;
  }
  std::unique_ptr<jet::Database> db;
  std::unique_ptr<jet::Cursor> cursor = OpenSteps(state, &db);
  if (!cursor) return;
  jet::Cursor& c = *cursor;
  const int columns = static_cast<int>(c.table().columns.size());
  int64_t rows = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    if (!c.MoveFirst().ok()) break;
    while (!c.at_end()) {
      for (int i = 0; i < columns; ++i) {
        int64_t v = 0;
        if (c.GetInt(i, &v)) checksum += v;
      }
      ++rows;
      if (!c.MoveNext().ok()) break;
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanOpenFile)->Unit(benchmark::kMillisecond);

// Opening alone: header, catalog and nothing else.
void BM_Open(benchmark::State& state) {
  if (!std::filesystem::exists(kFile)) {
    state.SkipWithError("fixture ostrevan-100k.mdb not found");
    return;
  }
  for (auto _ : state) {
    auto db = jet::Database::Open(kFile, jet::OpenMode::kReadOnly);
    benchmark::DoNotOptimize(db.ok());
  }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
