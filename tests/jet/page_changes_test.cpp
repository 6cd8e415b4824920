// Page changes: applying the ranges to the old page gives the new one, whatever the pattern of
// differences; the ranges are the ones a byte-by-byte walk finds (the journal's records stay the
// same bytes); a malformed body applies nothing.
#include "journal/page_changes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace jet {
namespace {

constexpr size_t kPage = 4096;

// The ranges as a walk byte by byte finds them: a range ends where more equal bytes follow than
// a range's header takes (4).
std::string ByteWalk(uint32_t page, const std::string& before, const std::string& after) {
  std::vector<std::pair<size_t, size_t>> ranges;
  const size_t n = after.size();
  for (size_t i = 0; i < n;) {
    if (before[i] == after[i]) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    for (size_t j = end, equal = 0; j < n && equal <= 4; ++j) {
      if (before[j] == after[j]) {
        ++equal;
      } else {
        equal = 0;
        end = j + 1;
      }
    }
    ranges.emplace_back(i, end);
    i = end;
  }
  if (ranges.empty()) return "";
  std::string body;
  auto put = [&body](uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) body.push_back(static_cast<char>(v >> (8 * b)));
  };
  put(page, 4);
  put(static_cast<uint32_t>(ranges.size()), 2);
  for (const auto& [from, to] : ranges) {
    put(static_cast<uint32_t>(from), 2);
    put(static_cast<uint32_t>(to - from), 2);
    body.append(after, from, to - from);
  }
  return body;
}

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

TEST(PageChanges, RangesAreTheByteWalksAtAnySize) {
  std::mt19937 rng(11);
  // Page sizes that end inside a 64-byte block too; gaps of equal bytes around the length that
  // ends a range (4 and 5), at block boundaries and at the page's end; and shifted stretches.
  for (const size_t size : {size_t{1}, size_t{5}, size_t{63}, size_t{64}, size_t{65}, size_t{130},
                            size_t{2048}, kPage, size_t{65535}}) {
    for (int round = 0; round < 200; ++round) {
      std::string before(size, '\0');
      for (char& c : before) c = static_cast<char>(rng() % 3);
      std::string after = before;
      switch (round % 4) {
        case 0:  // scattered bytes with gaps of 1 to 8 equal bytes between them
          for (size_t at = rng() % 16; at < size; at += 1 + rng() % 9) after[at] ^= 1;
          break;
        case 1:  // a stretch moved by a few bytes, as an index entry put into a leaf moves it
          if (size > 16) {
            const size_t from = rng() % (size - 8);
            const size_t by = 1 + rng() % 7;
            for (size_t at = size; at-- > from + by;) after[at] = before[at - by];
          }
          break;
        case 2:  // short runs, some at the end
          for (int e = 0; e < 6; ++e) {
            const size_t at = rng() % size;
            for (size_t i = at; i < std::min(size, at + 1 + rng() % 6); ++i) after[i] ^= 2;
          }
          if (rng() % 2 == 0) after.back() ^= 1;
          break;
        default:  // random bytes everywhere, or nothing changed
          if (rng() % 3 != 0) {
            for (char& c : after) c = static_cast<char>(rng() % 3);
          }
      }
      std::string body = "kept";
      const bool differs = AppendPageChange(3, before, after, &body);
      EXPECT_EQ(differs, before != after);
      EXPECT_EQ(body, "kept" + ByteWalk(3, before, after)) << "size " << size << " round " << round;
    }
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
