// Page changes: applying the ranges to the old page gives the new one, whatever the pattern of
// differences; a malformed body applies nothing.
#include "jet/src/page_changes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace jet {
namespace {

constexpr size_t kPage = 4096;

std::string Apply(const std::string& body, uint32_t pages, std::string page) {
  Status s =
      ForEachPageChange(body, pages, kPage, [&](uint32_t, size_t offset, std::string_view bytes) {
        page.replace(offset, bytes.size(), bytes);
      });
  EXPECT_TRUE(s.ok()) << s.message();
  return page;
}

TEST(PageChanges, ApplyingTheRangesGivesTheNewPage) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::string before(kPage, '\0');
    for (char& c : before) c = static_cast<char>(rng() % 4);  // few values: many equal bytes
    std::string after = before;
    // Scattered bytes, short runs, a long shifted stretch, the first and the last byte.
    const int edits = static_cast<int>(rng() % 12);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % kPage;
      const size_t len =
          std::min<size_t>(kPage - at, rng() % 3 == 0 ? rng() % 2000 : 1 + rng() % 9);
      for (size_t i = 0; i < len; ++i) after[at + i] = static_cast<char>(rng());
    }
    if (round % 7 == 0) after.front() ^= 1;
    if (round % 5 == 0) after.back() ^= 1;
    std::string body;
    const bool differs = AppendPageChange(9, before, after, &body);
    EXPECT_EQ(differs, before != after);
    if (!differs) {
      EXPECT_TRUE(body.empty());
      continue;
    }
    EXPECT_EQ(Apply(body, 1, before), after) << "round " << round;
    // Playing the same change again leaves the page as it is.
    EXPECT_EQ(Apply(body, 1, after), after);
  }
}

TEST(PageChanges, MalformedBodiesAreRefusedWhole) {
  std::string before(kPage, 'a'), after(kPage, 'a');
  after[10] = 'b';
  after[3000] = 'c';
  std::string body;
  ASSERT_TRUE(AppendPageChange(1, before, after, &body));
  int applied = 0;
  auto count = [&](uint32_t, size_t, std::string_view) { ++applied; };
  EXPECT_FALSE(ForEachPageChange(body.substr(0, body.size() - 1), 1, kPage, count).ok());
  EXPECT_FALSE(ForEachPageChange(body + "x", 1, kPage, count).ok());
  EXPECT_FALSE(ForEachPageChange(body, 2, kPage, count).ok());
  std::string outside = body;
  outside[6] = static_cast<char>(0xFF);  // first range's offset past the page
  outside[7] = static_cast<char>(0x7F);
  EXPECT_FALSE(ForEachPageChange(outside, 1, kPage, count).ok());
  EXPECT_EQ(applied, 0);
  EXPECT_TRUE(ForEachPageChange(body, 1, kPage, count).ok());
  EXPECT_EQ(applied, 2);
}

}  // namespace
}  // namespace jet
