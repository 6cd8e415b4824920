// A table emptied and refilled a thousand times (120 on Windows) keeps the file's size
// bounded: space behind the last live row is reused, pages that empty go back to the free page
// map.
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/database.h"
#include "jet_test_support.h"

namespace jet {
namespace {

namespace fs = std::filesystem;

TEST(RefillSize, ThousandEmptyAndRefillCyclesKeepTheFileBounded) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("plant.mdb");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  auto db = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok()) << db.status().message();
  // FINAL as the run table generation uses it, and the indexed step table alike.
  const char* tables[] = {"FINAL", "PROCESS_PLAN_STEP"};
  uintmax_t size_after_warm_up = 0;
#ifdef _WIN32
  // Under Wine each save's calls to the system cost many times what they cost on Linux; 200
  // cycles still hold three refills over several pages.
  constexpr int kCycles = 120;
#else
  constexpr int kCycles = 1000;
#endif
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const char* table = tables[cycle % 2];
    auto cursor = (*db)->OpenCursor(table);
    ASSERT_TRUE(cursor.ok());
    while (!(*cursor)->at_end()) {
      ASSERT_TRUE((*db)->Delete(table, (*cursor)->row_id()).ok());
      ASSERT_TRUE((*cursor)->MoveNext().ok());
    }
    const int rows = cycle % 50 == 0 ? 400 : 5 + cycle % 25;  // now and then over several pages
    for (int i = 0; i < rows; ++i) {
      ASSERT_TRUE((*db)
                      ->Insert(table, {{"PROCESS_PLAN_ID", Value::Int(100 * (i / 10 + 1) + i % 10)},
                                       {"OPERATION_NO", Value::Int(i)},
                                       {"MACHINE_ID", Value::Int(i % 10 + 1)},
                                       {"PART_ID", Value::Int(i / 10)}})
                      .ok());
    }
    if (cycle == 20) size_after_warm_up = fs::file_size(path);
  }
  auto faults = (*db)->Check();
  ASSERT_TRUE(faults.ok());
  for (const auto& f : *faults) ADD_FAILURE() << f;
  EXPECT_LE(fs::file_size(path), size_after_warm_up + 2 * 4096)
      << "the file grew from " << size_after_warm_up << " bytes to " << fs::file_size(path);
  EXPECT_LE(fs::file_size(path + "-journal"), (1u << 20) + 4096u * 16);
}

}  // namespace
}  // namespace jet
