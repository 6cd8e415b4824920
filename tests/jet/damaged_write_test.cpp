// Writes and checks on damaged copies of a real file: every damage ends in a refusal or a
// fault line, never a crash or a hang. Random bytes of data, index, usage map and definition
// pages are overwritten; each copy then takes an insert, an update, a delete and a check.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "jet/database.h"
#include "jet_test_support.h"

namespace jet {
namespace {

namespace fs = std::filesystem;

TEST(DamagedWrites, NeverCrash) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const auto original = jet_test::ReadFileBytes(jet_test::Fixture("ostrevan-small.mdb"));
  std::mt19937 rng(31337);
  int refused = 0;
  for (int copy = 0; copy < 150; ++copy) {
    auto bytes = original;
    // Damage a few pages past the header and the catalog's first page.
    const size_t pages = bytes.size() / 4096;
    for (int hits = 0; hits < 1 + copy % 4; ++hits) {
      const size_t page = 3 + rng() % (pages - 3);
      const size_t at = page * 4096 + rng() % 4096;
      const size_t run = 1 + rng() % 8;
      for (size_t i = at; i < std::min(bytes.size(), at + run); ++i)
        bytes[i] = static_cast<uint8_t>(rng());
    }
    const std::string path = dir.File("damaged" + std::to_string(copy) + ".mdb");
    jet_test::WriteFileBytes(path, bytes);
    auto db = Database::Open(path, OpenMode::kReadWrite);
    if (!db.ok()) {
      ++refused;
      continue;
    }
    for (const char* table : {"PART", "PROCESS_PLAN_STEP", "MACHINE", "FINAL"}) {
      auto id = (*db)->Insert(
          table, {{"PART_ID", Value::Int(30000 + copy)}, {"MACHINE_ID", Value::Int(1)}});
      if (!id.ok()) ++refused;
      auto cursor = (*db)->OpenCursor(table);
      if (!cursor.ok() || (*cursor)->at_end()) continue;
      const RowId first = (*cursor)->row_id();
      if (!(*db)->Update(table, first, {{"PART_ID", Value::Int(31000 + copy)}}).ok()) ++refused;
      if (!(*db)->Delete(table, first).ok()) ++refused;
    }
    auto faults = (*db)->Check();
    if (!faults.ok() || !faults->empty()) ++refused;
  }
  EXPECT_GT(refused, 0) << "no damage was noticed at all";
}

}  // namespace
}  // namespace jet
