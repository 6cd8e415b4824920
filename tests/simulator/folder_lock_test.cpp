// The folder lock: one holder at a time, also while holders remove the lock file as they let
// go, and no lock file left once the last one has.
#include "simulator/folder_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "plant_folder.h"

namespace simulator {
namespace {

TEST(FolderLock, OneHolderAtATimeAndNoLockFileLeftAfterwards) {
  testing::PlantFolder folder;
  const std::filesystem::path file = folder.dir() + kLockFileName;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> busy{0};
  std::vector<std::thread> holders;
  // Each takes and lets go of the lock many times, waiting or only trying, so that takers keep
  // arriving while the file is being removed and made anew.
  for (int t = 0; t < 8; ++t) {
    holders.emplace_back([&, t] {
      for (int round = 0; round < 300; ++round) {
        const auto wait = (t + round) % 3 == 0 ? FolderLock::Wait::No : FolderLock::Wait::Yes;
        auto lock = FolderLock::acquire(folder.dir(), wait);
        if (!lock) {
          EXPECT_EQ(wait, FolderLock::Wait::No);
          EXPECT_EQ(lock.message(), kLockBusy);
          ++busy;
          continue;
        }
        if (inside.fetch_add(1) != 0) ++overlaps;
        EXPECT_TRUE(std::filesystem::exists(file));
        std::this_thread::yield();
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& holder : holders) holder.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(file));

  // Held, it is busy for another taker; released, the file is gone.
  {
    auto held = FolderLock::acquire(folder.dir(), FolderLock::Wait::No);
    ASSERT_TRUE(held.ok()) << held.message();
    auto other = FolderLock::acquire(folder.dir(), FolderLock::Wait::No);
    EXPECT_FALSE(other.ok());
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace simulator
