// Creating new database files: building the image in memory, and writing it to disk (with its
// sync), for a plant-sized schema and for one of sixty tables.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "create/create_file.h"
#include "create/create_image.h"

namespace {

// `count` tables of six whole-number and text columns with a key and a plain index each.
std::vector<jet::TableSpec> Tables(int count) {
  std::vector<jet::TableSpec> tables;
  static const char* kNames[] = {"PART", "MACHINE", "CELL", "STEP", "FINAL", "PLAN"};
  for (int i = 0; i < count; ++i) {
    jet::TableSpec t;
    t.name = std::string(kNames[i % 6]) + "_" + std::string(static_cast<size_t>(i / 6 + 1), 'A');
    t.columns = {{"ID", jet::ColumnType::kInteger},    {"NAME", jet::ColumnType::kText, 50},
                 {"NOTE", jet::ColumnType::kText, 50}, {"TIME", jet::ColumnType::kInteger},
                 {"RATE", jet::ColumnType::kDouble},   {"PARENT", jet::ColumnType::kInteger}};
    t.indexes = {{"PrimaryKey", {"ID"}, true, true}, {"PARENT", {"PARENT"}, false, false}};
    tables.push_back(t);
  }
  return tables;
}

void BM_BuildImage(benchmark::State& state) {
  const auto tables = Tables(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto image = jet::create::BuildDatabaseImage(tables, 46000.5);
    if (!image.ok()) state.SkipWithError(image.status().message().c_str());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_BuildImage)->Arg(8)->Arg(60);

void BM_WriteFile(benchmark::State& state) {
  const auto tables = Tables(static_cast<int>(state.range(0)));
  const std::string path =
      (std::filesystem::temp_directory_path() / ("bench_create_" + std::to_string(::getpid())))
          .string();
  for (auto _ : state) {
    std::filesystem::remove(path);
    const jet::Status st = jet::create::WriteNewDatabaseFile(path, tables);
    if (!st.ok()) state.SkipWithError(st.message().c_str());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteFile)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
