// The engine's reading speed: a full scan of PROCESS_PLAN_STEP in ostrevan-100k.mdb (100,000 rows
// of five Integer columns), as the screens scan it: open the file, walk every row, read every
// field. Reported as rows per second (goal: 20 million or more).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "jet/database.h"

namespace {

const std::string kFile = std::string(OSTREVAN_SHARED_DIR) + "/fixtures/jet4/ostrevan-100k.mdb";

// Open, walk, read every field with the whole-number fast path.
void BM_OpenScanGetInt(benchmark::State& state) {
  if (!std::filesystem::exists(kFile)) {
    state.SkipWithError("fixture ostrevan-100k.mdb not found");
    return;
  }
  int64_t rows = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    auto db = jet::Database::Open(kFile, jet::OpenMode::kReadOnly);
    if (!db.ok()) {
      state.SkipWithError(db.status().message().c_str());
      return;
    }
    auto cursor = (*db)->OpenCursor("PROCESS_PLAN_STEP");
    if (!cursor.ok()) {
      state.SkipWithError(cursor.status().message().c_str());
      return;
    }
    jet::Cursor& c = **cursor;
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
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenScanGetInt)->Unit(benchmark::kMillisecond);

// The same walk through Get (a Value per field), as generic callers read.
void BM_OpenScanGet(benchmark::State& state) {
  if (!std::filesystem::exists(kFile)) {
    state.SkipWithError("fixture ostrevan-100k.mdb not found");
    return;
  }
  int64_t rows = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    auto db = jet::Database::Open(kFile, jet::OpenMode::kReadOnly);
    if (!db.ok()) {
      state.SkipWithError(db.status().message().c_str());
      return;
    }
    auto cursor = (*db)->OpenCursor("PROCESS_PLAN_STEP");
    if (!cursor.ok()) {
      state.SkipWithError(cursor.status().message().c_str());
      return;
    }
    jet::Cursor& c = **cursor;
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
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenScanGet)->Unit(benchmark::kMillisecond);

// The walk alone, on a file opened once (pages come from the pager's cache where they fit).
void BM_ScanOpenFile(benchmark::State& state) {
  if (!std::filesystem::exists(kFile)) {
    state.SkipWithError("fixture ostrevan-100k.mdb not found");
    return;
  }
  auto db = jet::Database::Open(kFile, jet::OpenMode::kReadOnly);
  if (!db.ok()) {
    state.SkipWithError(db.status().message().c_str());
    return;
  }
  auto cursor = (*db)->OpenCursor("PROCESS_PLAN_STEP");
  if (!cursor.ok()) {
    state.SkipWithError(cursor.status().message().c_str());
    return;
  }
  jet::Cursor& c = **cursor;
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
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows),
                                                         benchmark::Counter::kIsRate);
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
