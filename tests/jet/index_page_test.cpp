// Index pages: every index page of the real files decodes, and encodes back to the same entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "format/index_page.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
constexpr size_t kPageSize = 4096;

TEST(IndexPage, RealPagesDecodeAndEncodeBack) {
  const fs::path dir = fs::path(OSTREVAN_SHARED_DIR) / "fixtures" / "jet4";
  if (!fs::exists(dir)) GTEST_SKIP() << "fixtures not found at " << dir;
  int pages = 0, entries = 0, prefixed = 0;
  for (const auto& file : fs::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + kPageSize <= bytes.size(); at += kPageSize) {
      const std::string page = bytes.substr(at, kPageSize);
      if (page[0] != kIndexLeafPage && page[0] != kIndexNodePage) continue;
      const uint32_t number = static_cast<uint32_t>(at / kPageSize);
      IndexPage decoded;
      Status s = IndexPage::DecodeFrom(page, number, &decoded);
      ASSERT_TRUE(s.ok()) << file.path() << ": " << s.message();
      ++pages;
      entries += static_cast<int>(decoded.entries.size());
      if (page[0x18] != 0) ++prefixed;
      for (size_t i = 1; i < decoded.entries.size(); ++i) {
        EXPECT_TRUE(decoded.entries[i - 1] < decoded.entries[i])
            << file.path() << " page " << number;
      }
      // The stored free space counts the entry bytes as our encoder does.
      const size_t free_space = static_cast<uint8_t>(page[2]) | static_cast<uint8_t>(page[3]) << 8;
      if (page[0x18] == 0) {
        size_t stored = 0;
        for (const auto& e : decoded.entries) stored += e.key.size() + (decoded.leaf ? 4 : 8);
        EXPECT_EQ(free_space, kPageSize - kIndexEntriesStart - stored)
            << file.path() << " page " << number;
      }
      IndexPage again;
      ASSERT_TRUE(IndexPage::DecodeFrom(decoded.EncodeTo(kPageSize), number, &again).ok());
      ASSERT_EQ(again.entries.size(), decoded.entries.size());
      for (size_t i = 0; i < again.entries.size(); ++i) {
        EXPECT_TRUE(again.entries[i].SameRow(decoded.entries[i]));
        EXPECT_EQ(again.entries[i].child, decoded.entries[i].child);
      }
      EXPECT_EQ(again.tail, decoded.tail);
      EXPECT_EQ(again.prev, decoded.prev);
      EXPECT_EQ(again.next, decoded.next);
    }
  }
  EXPECT_GT(pages, 50);
  EXPECT_GT(entries, 100000);  // the big fixture's process plan step index
  EXPECT_GT(prefixed, 0);
}

TEST(IndexPage, RefusesDamagedPages) {
  std::string page(kPageSize, '\0');
  page[0] = kIndexLeafPage;
  page[0x1B] = 0x02;  // an entry of 1 byte: shorter than a row pointer
  IndexPage out;
  EXPECT_EQ(IndexPage::DecodeFrom(page, 9, &out).code(), ErrorCode::kCorrupt);
  page[0] = 0x01;
  EXPECT_EQ(IndexPage::DecodeFrom(page, 9, &out).code(), ErrorCode::kCorrupt);
}

}  // namespace
}  // namespace jet
