// Opening files the engine must refuse, each with its own code and a message that says why.
#include <gtest/gtest.h>

#include <functional>

#include "format/header_page.h"
#include "jet/database.h"
#include "jet_test_support.h"
#include "util/coding.h"

namespace {

using jet::ErrorCode;
using Patch = std::function<void(std::vector<uint8_t>&)>;

// Patches applied inside the masked header region: unmask, change, mask again.
Patch Masked(std::function<void(uint8_t*)> change) {
  return [change](std::vector<uint8_t>& file) {
    jet::HeaderPage::ToggleMask(file.data());
    change(file.data());
    jet::HeaderPage::ToggleMask(file.data());
  };
}

struct RefusalCase {
  const char* name;
  Patch patch;
  ErrorCode code;
  const char* says;  // part of the message
};

TEST(OpenRefusals, EachKindOfFileIsRefusedWithItsOwnCode) {
  REQUIRE_FIXTURES();
  const RefusalCase cases[] = {
      {"text file", [](auto& f) { f.assign(8192, 'x'); }, ErrorCode::kNotADatabase,
       "not an Access"},
      {"short file", [](auto& f) { f.resize(100); }, ErrorCode::kNotADatabase, "not an Access"},
      {"empty file", [](auto& f) { f.clear(); }, ErrorCode::kNotADatabase, "not an Access"},
      {"jet 3", [](auto& f) { f[0x14] = 0; }, ErrorCode::kUnsupportedFormat, "Jet 3"},
      {"ace 2007", [](auto& f) { f[0x14] = 2; }, ErrorCode::kUnsupportedFormat, "2007"},
      {"ace 2016", [](auto& f) { f[0x14] = 5; }, ErrorCode::kUnsupportedFormat, "2007"},
      {"ace name", [](auto& f) { std::memcpy(f.data() + 4, "Standard ACE DB", 15); },
       ErrorCode::kUnsupportedFormat, "ACE"},
      {"encrypted", Masked([](uint8_t* p) { jet::PutU32(p + 0x3E, 0x12345678); }),
       ErrorCode::kEncrypted, "encrypted"},
      {"password", Masked([](uint8_t* p) { p[0x42] ^= 'a'; }), ErrorCode::kEncrypted, "password"},
      {"catalog missing", [](auto& f) { f.resize(2 * 4096); }, ErrorCode::kCorrupt, "catalog"},
      {"last page cut short", [](auto& f) { f.pop_back(); }, ErrorCode::kCorrupt,
       "not a whole number of its 4096-byte pages"},
      {"catalog page not a definition", [](auto& f) { f[2 * 4096] = 0x01; }, ErrorCode::kCorrupt,
       "page 2"},
  };
  const std::vector<uint8_t> original = jet_test::ReadFileBytes(jet_test::Fixture("empty.mdb"));
  jet_test::ScratchDir dir;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = original;
    c.patch(bytes);
    const std::string path = dir.File("refused.mdb");
    jet_test::WriteFileBytes(path, bytes);
    auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.status().code(), c.code) << db.status().message();
    EXPECT_NE(db.status().message().find(c.says), std::string::npos) << db.status().message();
    EXPECT_NE(db.status().message().find(path), std::string::npos) << db.status().message();
  }
}

TEST(OpenRefusals, MissingFileIsNotFound) {
  jet_test::ScratchDir dir;
  auto db = jet::Database::Open(dir.File("absent.mdb"), jet::OpenMode::kReadOnly);
  ASSERT_FALSE(db.ok());
  EXPECT_EQ(db.status().code(), ErrorCode::kNotFound);
}

TEST(OpenRefusals, UnprotectedFixturesOpenInBothModes) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("copy.mdb");
  jet_test::WriteFileBytes(path, jet_test::ReadFileBytes(jet_test::Fixture("ostrevan-small.mdb")));
  for (jet::OpenMode mode : {jet::OpenMode::kReadOnly, jet::OpenMode::kReadWrite}) {
    auto db = jet::Database::Open(path, mode);
    ASSERT_TRUE(db.ok()) << db.status().message();
    EXPECT_EQ((*db)->mode(), mode);
  }
}

}  // namespace
