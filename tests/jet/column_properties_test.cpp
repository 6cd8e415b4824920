// The property blob of a table (MSysObjects.LvProp): what the product stored in its own files,
// and damaged blobs, which must give an error naming the table and never a crash.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "format/column_properties.h"
#include "jet_test_support.h"
#include "property_blob.h"

namespace {

using jet::TableProperties;
using jet_test::PropertyBlob;

// The properties the engine keeps, in one line: "default=0 required=no zero-length=yes".
std::string Describe(const jet::ColumnProperties& p) {
  // A property the blob lacks adds nothing, so a stored No ("required=no") stays distinct from no
  // entry at all (no "required" word). The order is fixed here, default first, so the expected
  // strings don't depend on the order in the blob.
  std::string out;
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  if (p.default_value) add("default=" + *p.default_value);
  if (p.required) add(std::string("required=") + (*p.required ? "yes" : "no"));
  if (p.allow_zero_length) add(std::string("zero-length=") + (*p.allow_zero_length ? "yes" : "no"));
  return out;
}

// The raw property blob of `table` in a fixture file. A file that does not open also gives "",
// which the parser accepts as a table without properties, so callers must check for an empty
// result before parsing.
std::string FixtureBlob(const std::string& file, const std::string& table) {
  auto db = jet::Database::Open(jet_test::Fixture(file), jet::OpenMode::kReadOnly);
  if (!db.ok()) return "";
  return jet_test::PropertiesOf(**db, table);
}

// Compares whole blobs from real files: the number of columns, their order and the kept properties
// of each one.
TEST(ColumnProperties, ReadsWhatTheProductStored) {
  REQUIRE_FIXTURES();
  struct Case {
    const char* file;
    const char* table;
    std::vector<std::pair<const char*, const char*>> columns;  // every column the blob holds
  };
  // Columns stand in the order of the blob, which need not follow their names: in
  // fixedNumericTestV2000.mdb col5 comes last.
  const std::vector<Case> cases = {
      {"indexTestV2000.mdb",
       "Table1",
       {{"id", "default=0 required=no"},
        {"otherfk1", "default=0 required=no"},
        {"otherfk2", "default=0 required=no"},
        {"data", "required=no zero-length=yes"},
        {"otherfk3", "default=0 required=no"}}},
      {"compIndexTestV2000.mdb",
       "Table1",
       {{"CD_AGENTE", "default=0 required=no"},
        {"RS_AGENTE", "required=no zero-length=yes"},
        {"DC_AGENTE", "required=no zero-length=yes"}}},
      {"fixedTextTestV2000.mdb",
       "users",
       {{"i_user_id", "required=yes"},
        {"c_user_login", "required=yes"},
        {"c_user_pwd", "required=yes"},
        {"c_user_session", "required=yes"},
        {"c_user_name", "required=yes"},
        {"i_user_flags", "required=yes"},
        {"i_user_type", "required=yes"},
        {"i_user_merch", "required=yes"},
        {"c_flag_", "required=yes"},
        {"d_stamp_", "required=yes"}}},
      {"bigIndexTestV2000.mdb",
       "Table1",
       {{"col1", "required=no zero-length=no"}, {"col2", "required=no zero-length=no"}}},
      {"delTestV2000.mdb",
       "Table",
       {{"a", "required=no zero-length=yes"}, {"b", "required=no zero-length=yes"}}},
      {"fixedNumericTestV2000.mdb",
       "test",
       {{"col1", "required=no zero-length=yes"},
        {"col2", "required=no"},
        {"col3", "required=no"},
        {"col4", "required=no"},
        {"col6", "required=no"},
        {"col7", "required=no"},
        {"col5", "required=no"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.table);
    const std::string blob = FixtureBlob(c.file, c.table);
    // Without this stop, a fixture that failed to open would parse as a table with no properties
    // and show up only as a wrong column count.
    ASSERT_FALSE(blob.empty());
    auto parsed = TableProperties::Parse(blob, c.table);
    ASSERT_TRUE(parsed.ok()) << parsed.status().message();
    // Must end the test on a mismatch, since the loop below indexes parsed->columns by the
    // expected count.
    ASSERT_EQ(parsed->columns.size(), c.columns.size());
    for (size_t i = 0; i < c.columns.size(); ++i) {
      EXPECT_EQ(parsed->columns[i].column, c.columns[i].first);
      EXPECT_EQ(Describe(parsed->columns[i]), c.columns[i].second) << c.columns[i].first;
    }
    // Found by name without regard to case.
    std::string upper = c.columns[0].first;
    // std::toupper is undefined for negative values other than EOF, and plain char may be signed,
    // hence the cast to unsigned char. "id" is looked up as "ID".
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(parsed->Find(upper), nullptr);
  }
}

// An empty blob is a valid state, not damage: parsing succeeds, and a lookup gives a null pointer
// rather than an error.
TEST(ColumnProperties, NoBlobMeansNoProperties) {
  auto parsed = TableProperties::Parse("", "PART");
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed->columns.empty());
  EXPECT_EQ(parsed->Find("PART_ID"), nullptr);
}

TEST(ColumnProperties, SkipsPropertiesItDoesNotEnforce) {
  // Description belongs to the table (empty owner name), while Caption and ColumnWidth belong to
  // the column but are not kept. The width's bytes need the explicit length 2, because a plain
  // literal would end at its zero byte.
  const std::string blob = PropertyBlob()
                               .Chunk("", {PropertyBlob::Text("Description", "a table")})
                               .Chunk("Label", {PropertyBlob::Text("Caption", "Name"),
                                                PropertyBlob::Text("DefaultValue", "\"x\""),
                                                {"ColumnWidth", 3, std::string("\x10\x00", 2)},
                                                PropertyBlob::YesNo("Required", true)})
                               .Bytes();
  auto parsed = TableProperties::Parse(blob, "T");
  ASSERT_TRUE(parsed.ok()) << parsed.status().message();
  ASSERT_EQ(parsed->columns.size(), 1u);  // the table's own chunk gives no column
  // The default comes back with its quotes, as the text stored and not as an evaluated value.
  EXPECT_EQ(Describe(parsed->columns[0]), "default=\"x\" required=yes");
}

// Damage at chosen places: each gives kCorrupt, naming the table and what was wrong.
TEST(ColumnProperties, DamagedBlobsAreRefusedWithWhatWasWrong) {
  const std::string good = PropertyBlob()
                               .Chunk("Label", {PropertyBlob::YesNo("Required", true),
                                                PropertyBlob::Text("DefaultValue", "1")})
                               .Bytes();
  // The undamaged blob must parse first, so that each refusal below can only come from the one
  // change made to it.
  ASSERT_TRUE(TableProperties::Parse(good, "T").ok());
  // Offsets in `good`: names chunk at 4 (two names), the column chunk after it.
  const size_t column_chunk = 4 + 6 + 2 + 16 + 2 + 24;
  // Names are stored at two bytes a character. The column chunk starts at 4 + 6 (heading) + 2 + 16
  // ("Required") + 2 + 24 ("DefaultValue") = 54. Its heading takes 6 bytes, the owner's lengths 6
  // and "Label" 10, so the first entry is at 76.
  const size_t first_entry = column_chunk + 6 + 6 + 10;
  // Overwrites bytes in place and keeps the blob's size, so the offsets above hold in each damaged
  // copy.
  auto with = [&](size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  // Within an entry, the size is at +0, the type at +3, the name's index at +4, the value's length
  // at +6 and the value at +8. The Yes/No entry is thus 8 + 1 = 9 bytes, and first_entry + 9 + 3
  // is the type of DefaultValue. A size of 3 cannot hold the fixed 8 bytes, and a value length of
  // 9 exceeds the single byte left.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"KKD" + std::string(1, '\0') + good.substr(4), "MR2"},
      {good.substr(0, 2), "MR2"},
      {good.substr(0, 7), "chunk heading is cut off"},
      {with(4, std::string("\xFF\xFF\x00\x00", 4)), "claims 65535 bytes"},
      {with(4, std::string("\x02\x00\x00\x00", 4)), "claims 2 bytes"},
      {with(10, std::string("\x50\x00", 2)), "name runs past its chunk"},
      {with(column_chunk + 6, std::string("\xFF\x00\x00\x00", 4)), "owner's name runs past"},
      {with(first_entry, std::string("\x03\x00", 2)), "a property claims 3 bytes"},
      {with(first_entry, std::string("\xF0\x00", 2)), "a property claims 240 bytes"},
      {with(first_entry + 4, std::string("\x07\x00", 2)), "entry 7 of 2 property names"},
      {with(first_entry + 6, std::string("\x09\x00", 2)), "value runs past it"},
      {with(first_entry + 3, std::string("\x0A", 1)), "Required is not a Yes/No value"},
      {with(first_entry + 9 + 3, std::string("\x04", 1)), "DefaultValue is not text"},
      {good.substr(0, good.size() - 1), "claims"},
      {std::string("MR2\0", 4) + good.substr(column_chunk), "before the chunk of property names"},
  };
  for (const auto& [blob, fragment] : cases) {
    auto parsed = TableProperties::Parse(blob, "Samples");
    ASSERT_FALSE(parsed.ok()) << "expected: " << fragment;
    EXPECT_EQ(parsed.status().code(), jet::ErrorCode::kCorrupt);
    EXPECT_NE(parsed.status().message().find("table Samples"), std::string::npos)
        << parsed.status().message();
    EXPECT_NE(parsed.status().message().find(fragment), std::string::npos)
        << parsed.status().message();
  }
}

// Every cut and every changed byte of a real blob: an error or a result, never a crash (run
// under the sanitizers of the fuzz build, a read outside the blob would show here).
TEST(ColumnProperties, EveryCutAndChangedByteOfARealBlobIsHandled) {
  REQUIRE_FIXTURES();
  const std::string blob = FixtureBlob("indexTestV2000.mdb", "Table1");
  // Also guards against an empty blob, with which both loops below would run zero times and the
  // test would pass having checked nothing.
  ASSERT_GT(blob.size(), 1000u);
  std::set<size_t> chunk_ends;
  // Chunks start after the 4-byte signature. A chunk's length counts its own heading, so adding it
  // leads straight to the next chunk. Only the low two bytes of the length are read, enough for
  // chunks under 65536 bytes.
  for (size_t at = 4; at + 4 <= blob.size();) {
    const uint32_t length = static_cast<uint8_t>(blob[at]) | static_cast<uint8_t>(blob[at + 1])
                                                                 << 8;
    at += length;
    chunk_ends.insert(at);
  }
  // Starts at 1 because a cut at 0 gives the empty blob, which is valid. A cut at 4 leaves the
  // signature alone, which parses as a blob without chunks.
  for (size_t cut = 1; cut < blob.size(); ++cut) {
    auto parsed = TableProperties::Parse(blob.substr(0, cut), "Table1");
    // Only a cut between chunks leaves a whole (shorter) blob.
    EXPECT_EQ(parsed.ok(), chunk_ends.count(cut) == 1 || cut == 4) << "cut at " << cut;
    if (!parsed.ok()) {
      EXPECT_NE(parsed.status().message().find("Table1"), std::string::npos);
    }
  }
  for (size_t at = 0; at < blob.size(); ++at) {
    // A changed byte may equal the old one or fall inside a name or a value, where the blob still
    // parses. Success is therefore allowed, and only the code of a failure is checked.
    for (char bad : {'\x00', '\xFF', '\x7F'}) {
      std::string changed = blob;
      changed[at] = bad;
      auto parsed = TableProperties::Parse(changed, "Table1");
      if (!parsed.ok()) {
        EXPECT_EQ(parsed.status().code(), jet::ErrorCode::kCorrupt);
      }
    }
  }
}

}  // namespace
