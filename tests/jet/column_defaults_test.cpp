// Column defaults, required columns and zero-length texts: the expressions the engine evaluates,
// inserts into the product's own tables, and refusals that leave the file as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "jet_test_support.h"
#include "platform/file_system.h"
#include "property_blob.h"
#include "write/column_rules.h"
#include "write/default_value.h"

namespace fs = std::filesystem;

namespace {

using jet::ColumnType;
using jet::Value;
using jet_test::PropertyBlob;

// Writes a value so that its kind shows as well as its content: text is put in quotes, and dates
// and currency get a word in front. The text "7" and the number 7 therefore compare as different.
// Quotes inside a text are not escaped, so expected strings must hold them as they are.
std::string Show(const Value& v) {
  char buf[64];
  switch (v.kind()) {
    case Value::Kind::kNull:
      return "null";
    case Value::Kind::kBool:
      return v.bool_value() ? "true" : "false";
    case Value::Kind::kInt:
      return std::to_string(v.int_value());
    case Value::Kind::kCurrency:
      // A currency's int_value counts ten-thousandths, so 1.25 shows as "currency 12500".
      return "currency " + std::to_string(v.int_value());
    case Value::Kind::kDouble:
      // Ten significant digits hold a day number with its fraction, such as 45293.5625, and %g
      // drops trailing zeros, so a whole day shows as 45657.
      std::snprintf(buf, sizeof buf, "%.10g", v.double_value());
      return buf;
    case Value::Kind::kDateTime:
      std::snprintf(buf, sizeof buf, "date %.10g", v.double_value());
      return buf;
    // Every other kind is shown through text(), without naming the kind. Tests that care about
    // such a kind, as the replication ID test does, check kind() themselves.
    default:
      return "\"" + v.text() + "\"";
  }
}

// Makes a column for calling the rules without a file. The name is fixed, and the refusal test
// looks for "Field" in each message. Members not set here keep the values ColumnDef starts with.
jet::ColumnDef Column(ColumnType type, const std::string& default_value, uint16_t size = 8) {
  jet::ColumnDef c;
  c.name = "Field";
  c.type = type;
  c.size = size;
  c.default_value = default_value;
  return c;
}

// The value an insert leaving the column out stores, or the refusal's message.
std::string Filled(const jet::ColumnDef& column) {
  std::vector<Value> row(1);
  // The false flag marks the column as left out, which is what makes its default apply. The clock
  // is fixed at 45657.75, so Now() must give 45657.75, Date() its whole part 45657, and Time() its
  // fraction 0.75.
  jet::Status s = jet::FillDefaults({column}, {false}, &row, [] { return 45657.75; });
  return s.ok() ? Show(row[0]) : "refused: " + s.message();
}

// Dates are read month first: #1/2/2024 1:30:00 PM# is 2 January, day 45293, and 13.5 of 24 hours
// adds 0.5625. A time alone has day 0. True stored in a number column is -1, and an empty or blank
// expression means there is no default, so the column stays null.
TEST(ColumnDefaults, EvaluatedAndConvertedForTheColumn) {
  // 2024-12-31 is day 45657; 18:00 is 0.75 of a day.
  const std::vector<std::tuple<const char*, ColumnType, const char*>> cases = {
      {"0", ColumnType::kLong, "0"},
      {"=-12", ColumnType::kInteger, "-12"},
      {" 2.5 ", ColumnType::kLong, "2"},  // a half to the even neighbour, as given values are
      {"1e3", ColumnType::kDouble, "1000"},
      {"1.25", ColumnType::kCurrency, "currency 12500"},
      {"7", ColumnType::kText, "\"7\""},
      {"\"abc\"", ColumnType::kText, "\"abc\""},
      {"'it''s'", ColumnType::kText, "\"it's\""},
      {"\"say \"\"hi\"\"\"", ColumnType::kMemo, "\"say \"hi\"\""},
      {"\"5\"", ColumnType::kLong, "5"},
      {"Yes", ColumnType::kBoolean, "true"},
      {"off", ColumnType::kBoolean, "false"},
      {"True", ColumnType::kLong, "-1"},
      {"Null", ColumnType::kLong, "null"},
      {"#12/31/2024#", ColumnType::kDateTime, "date 45657"},
      {"#2024-12-31 18:00#", ColumnType::kDateTime, "date 45657.75"},
      {"#1/2/2024 1:30:00 PM#", ColumnType::kDateTime, "date 45293.5625"},
      {"#12:00 AM#", ColumnType::kDateTime, "date 0"},
      {"#6:00#", ColumnType::kDateTime, "date 0.25"},
      {"Now()", ColumnType::kDateTime, "date 45657.75"},
      {"date ( )", ColumnType::kDateTime, "date 45657"},
      {"=Time()", ColumnType::kDateTime, "date 0.75"},
      {"", ColumnType::kLong, "null"},
      {"   ", ColumnType::kText, "null"},
  };
  for (const auto& [expression, type, expected] : cases) {
    // Size 40 leaves room for every text in the list, so no case is refused for its length.
    EXPECT_EQ(Filled(Column(type, expression, 40)), expected) << expression;
  }
}

// Most of these fail while the expression is read: references, sums, unknown functions, unbalanced
// quotes, a day that does not exist, a two-digit year, 13:00 with PM. The last three evaluate, but
// their result does not fit the column: "abc" is no number, 100000 is beyond a two-byte integer,
// and the text is too long.
TEST(ColumnDefaults, WhatCannotBeEvaluatedOrStoredRefusesTheRow) {
  const std::vector<std::tuple<const char*, ColumnType, const char*>> cases = {
      {"[Other]", ColumnType::kLong, "cannot evaluate"},
      {"1+2", ColumnType::kLong, "cannot evaluate"},
      {"DateAdd(\"d\",1,Date())", ColumnType::kDateTime, "cannot evaluate"},
      {"Nz(1)", ColumnType::kLong, "cannot evaluate"},
      {"\"open", ColumnType::kText, "cannot evaluate"},
      {"\"a\"b\"", ColumnType::kText, "cannot evaluate"},
      {"#2/30/2024#", ColumnType::kDateTime, "cannot evaluate"},
      {"#1/2/24#", ColumnType::kDateTime, "cannot evaluate"},
      {"#13:00 PM#", ColumnType::kDateTime, "cannot evaluate"},
      {"\"abc\"", ColumnType::kLong, "is not a number"},
      {"100000", ColumnType::kInteger, "out of range"},
      {"\"much too long\"", ColumnType::kText, "longer than"},
  };
  for (const auto& [expression, type, fragment] : cases) {
    // Size 8 is what makes "much too long", with its 13 characters, exceed the column.
    const std::string got = Filled(Column(type, expression, 8));
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // result begins with "refused: ".
    EXPECT_EQ(got.rfind("refused: ", 0), 0u) << expression << " gave " << got;
    EXPECT_NE(got.find("Field"), std::string::npos) << got;
    // The message must quote the expression as it was written, so that a user can find it among
    // the table's defaults.
    EXPECT_NE(got.find(expression), std::string::npos) << got;
    EXPECT_NE(got.find(fragment), std::string::npos) << got;
    EXPECT_NE(got.find("the row is not written"), std::string::npos) << got;
  }
}

// GenGUID() gives each row its own version 4 replication ID.
TEST(ColumnDefaults, GenGuidGivesEachRowANewReplicationId) {
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    std::vector<Value> row(1);
    // No clock is passed here; this default does not depend on the time.
    ASSERT_TRUE(
        jet::FillDefaults({Column(ColumnType::kGuid, "GenGUID()", 16)}, {false}, &row).ok());
    ASSERT_EQ(row[0].kind(), Value::Kind::kGuid);
    const std::string raw = row[0].text();
    ASSERT_EQ(raw.size(), 16u);
    // A GUID's first three fields are stored with their low byte first, so the version digit is in
    // byte 7, not 6: 0x4A shifted right by 4 gives 4. The variant is the top two bits of byte 8:
    // 0xB3 shifted by 6 gives 2. The casts matter, because a signed char of 0x80 or more would
    // shift as a negative number.
    EXPECT_EQ(static_cast<uint8_t>(raw[7]) >> 4, 4);
    EXPECT_EQ(static_cast<uint8_t>(raw[8]) >> 6, 2);
    // Each new ID is compared with all those before it.
    for (const auto& other : seen) EXPECT_NE(raw, other);
    seen.push_back(raw);
  }
}

TEST(ColumnDefaults, GivenValuesAndAutonumbersKeepTheirOwn) {
  jet::ColumnDef counted = Column(ColumnType::kLong, "5");
  counted.autonumber = true;
  // The third column's default, [Other], cannot be evaluated. Success therefore shows that the
  // default of a given column is not even looked at, rather than evaluated and thrown away.
  const std::vector<jet::ColumnDef> columns = {Column(ColumnType::kLong, "5"), counted,
                                               Column(ColumnType::kLong, "[Other]")};
  std::vector<Value> row = {Value::Null(), Value::Null(), Value::Int(3)};
  // The first given as null stays null; the autonumber is the engine's; the third is given.
  ASSERT_TRUE(jet::FillDefaults(columns, {true, false, true}, &row).ok());
  EXPECT_EQ(Show(row[0]), "null");
  EXPECT_EQ(Show(row[1]), "null");
  EXPECT_EQ(Show(row[2]), "3");
}

TEST(ColumnDefaults, TheClockIsLocalTimeToTheSecond) {
  // Read just before the C library's clock, so the two may differ by a tick; the last check allows
  // two seconds for that.
  const double before = jet::LocalNowDays();
  std::time_t t = std::time(nullptr);
  std::tm local{};
  jet::platform::LocalTime(t, &local);
  const double seconds = before * 86400.0;
  // A day number near 45657 times 86400 is about 4e9, where a double is off by around a
  // microsecond. A thousandth of a second allows for that and still catches a clock that keeps
  // fractions of a second.
  EXPECT_NEAR(seconds - std::round(seconds), 0.0, 1e-3);  // whole seconds
  // The fraction of the day turned back into seconds since local midnight, to compare with the
  // hour, minute and second of the C library. A clock in UTC would fail wherever the zone has an
  // offset.
  const double of_day = (before - std::floor(before)) * 86400.0;
  const double expected = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  EXPECT_LE(std::fabs(of_day - expected), 2.0);
}

// --- Through the engine, on copies of the product's files ---

class DefaultsInFiles : public ::testing::Test {
 protected:
  // Copies a fixture into the test's scratch folder under its own name and returns the new path,
  // so that writes do not touch the shared fixture. ReadersAgree later goes over that same folder.
  std::string Copy(const std::string& fixture) {
    const std::string path = dir_.File(fixture);
    fs::copy_file(jet_test::Fixture(fixture), path, fs::copy_options::overwrite_existing);
    return path;
  }
  // Reads a table back through a fresh read-only handle, one string per row with the fields joined
  // by commas. A value that cannot be read becomes "?", so it shows in the comparison. If the file
  // or table does not open, the failure is recorded and the list is empty. Commas inside texts are
  // not escaped.
  static std::vector<std::string> Rows(const std::string& path, const std::string& table) {
    std::vector<std::string> rows;
    auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
    EXPECT_TRUE(db.ok());
    if (!db.ok()) return rows;
    auto cursor = (*db)->OpenCursor(table);
    EXPECT_TRUE(cursor.ok());
    if (!cursor.ok()) return rows;
    for (jet::Cursor& c = **cursor; !c.at_end(); (void)c.MoveNext()) {
      std::string line;
      for (size_t i = 0; i < c.table().columns.size(); ++i) {
        auto v = c.Get(static_cast<int>(i));
        if (i > 0) line += ",";
        line += v.ok() ? Show(*v) : "?";
      }
      rows.push_back(line);
    }
    return rows;
  }
  // ostrevan-mdb, mdb-reader and mdb-export agree on every table of the folder's files.
  void ReadersAgree() {
#ifdef _WIN32
    std::printf("%s\n",
                "the independent readers (mdbtools, mdb-reader, Python) are Linux programs, not "
                "started from a Windows build; the dumps and files of the Wine run are compared "
                "with the Linux build's instead");
    return;
#endif
    int status = 0;
    // The script's error output is joined to its normal output, so that a failure below shows the
    // whole of it.
    const std::string out =
        jet_test::Shell(std::string("python3 '") + OSTREVAN_SOURCE_DIR +
                            "/tests/readers/compare_readers.py' --tool '" + OSTREVAN_BINARY_DIR +
                            "/jet/ostrevan-mdb' '" + dir_.File("") + "' 2>&1",
                        &status);
    const int code = jet_test::ExitCode(status);
    // Exit code 77 is taken to mean that the readers are not installed: the comparison is skipped
    // with a note and the test goes on. Any other code but 0 fails.
    if (code == 77) {
      std::printf("the independent readers are not installed: not compared\n");
      return;
    }
    EXPECT_EQ(code, 0) << out;
  }

  // gtest builds a new fixture object for each test, so each test has its own ScratchDir member
  // and adds its own files to it.
  jet_test::ScratchDir dir_;
};

TEST_F(DefaultsInFiles, ColumnsLeftOutGetTheProductsDefaults) {
  REQUIRE_FIXTURES();
  const std::string path = Copy("indexTestV2000.mdb");
  {
    // The block closes this handle before Rows opens the file again, so the rows compared are
    // those stored in the file.
    auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok()) << db.status().message();
    auto def = (*db)->GetTable("Table1");
    ASSERT_TRUE(def.ok());
    // The definition holds the default as its expression text, not as a value; an empty string
    // means the column has none.
    EXPECT_EQ(def->columns[1].default_value, "0");
    EXPECT_EQ(def->columns[3].default_value, "");
    auto id = (*db)->Insert("Table1", {{"id", Value::Int(7)}, {"data", Value::Text("new")}});
    ASSERT_TRUE(id.ok()) << id.status().message();
    // A null given on purpose stays null: only a column left out takes its default.
    id = (*db)->Insert("Table1", {{"id", Value::Int(8)}, {"otherfk1", Value::Null()}});
    ASSERT_TRUE(id.ok()) << id.status().message();
  }
  const std::vector<std::string> rows = Rows(path, "Table1");
  // The fixture has four rows, so the two inserted ones are at 4 and 5.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[4], "7,0,0,\"new\",0");
  // Only otherfk1 was given as null. The text column is null for another reason, having no
  // default, while the two other columns left out still get 0.
  EXPECT_EQ(rows[5], "8,null,0,null,0");
  ReadersAgree();
}

TEST_F(DefaultsInFiles, RequiredColumnsAndZeroLengthTextsRefuseAndLeaveTheFileAsItWas) {
  REQUIRE_FIXTURES();
  const std::string users = Copy("fixedTextTestV2000.mdb");
  const std::string texts = Copy("bigIndexTestV2000.mdb");
  // Whole files are compared, so a refused write that changed even a counter or a page header
  // would show.
  const auto users_before = jet_test::ReadFileBytes(users);
  const auto texts_before = jet_test::ReadFileBytes(texts);
  auto db = jet::Database::Open(users, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok());
  auto def = (*db)->GetTable("users");
  ASSERT_TRUE(def.ok());
  // Every column of this table is required, which is why the one good insert at the end has to
  // give all ten.
  for (const auto& c : def->columns) EXPECT_FALSE(c.nullable) << c.name;
  auto other = jet::Database::Open(texts, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(other.ok());
  auto first_user = (*db)->OpenCursor("users");
  ASSERT_TRUE(first_user.ok());
  // A cursor opens on the first row, whose id serves as the target of the refused update.
  const jet::RowId user = (*first_user)->row_id();
  // An allowed insert, which gives the refused update of col2 a row to aim at. It changes the
  // file, so the refusals on this table are measured against the bytes read after it.
  auto added = (*other)->Insert("Table1", {{"col1", Value::Text("a")}, {"col2", Value::Text("b")}});
  ASSERT_TRUE(added.ok()) << added.status().message();
  const auto texts_with_row = jet_test::ReadFileBytes(texts);

  struct Case {
    const char* what;
    // Each write is kept as a function, so it runs in the loop below and not while the list is
    // built. The lambdas capture by reference, so the handles and ids above must outlive the list.
    std::function<jet::Status()> write;
    const char* column;
  };
  const std::vector<Case> cases = {
      {"insert leaving a required column out",
       [&] {
         return (*db)->Insert("users", {{"i_user_id", Value::Int(9)}}).status();
       },
       "c_user_login"},
      {"insert giving a required column null",
       [&] {
         return (*db)
             ->Insert("users", {{"i_user_id", Value::Int(9)}, {"c_user_login", Value::Null()}})
             .status();
       },
       "c_user_login"},
      {"update setting a required column null",
       [&] {
         return (*db)->Update("users", user, {{"c_user_name", Value::Null()}});
       },
       "c_user_name"},
      {"insert of an empty text",
       [&] {
         return (*other)->Insert("Table1", {{"col1", Value::Text("")}}).status();
       },
       "col1"},
      {"update to an empty text",
       [&] {
         return (*other)->Update("Table1", *added, {{"col2", Value::Text("")}});
       },
       "col2"},
  };
  for (const Case& c : cases) {
    const jet::Status s = c.write();
    ASSERT_FALSE(s.ok()) << c.what;
    // A value that breaks a column's rule is kInvalidValue, unlike a default that cannot be
    // evaluated, which is kUnsupported.
    EXPECT_EQ(s.code(), jet::ErrorCode::kInvalidValue) << c.what;
    EXPECT_NE(s.message().find("column " + std::string(c.column)), std::string::npos)
        << s.message();
  }
  EXPECT_EQ(jet_test::ReadFileBytes(users), users_before);
  EXPECT_EQ(jet_test::ReadFileBytes(texts), texts_with_row);
  // Shows that a real write does change the bytes, without which the two equalities above would
  // prove little.
  EXPECT_NE(texts_before, texts_with_row);

  // With every required value, the row goes in.
  auto ok = (*db)->Insert("users", {{"i_user_id", Value::Int(9)},
                                    {"c_user_login", Value::Text("l")},
                                    {"c_user_pwd", Value::Text("p")},
                                    {"c_user_session", Value::Text("s")},
                                    {"c_user_name", Value::Text("n")},
                                    {"i_user_flags", Value::Int(0)},
                                    {"i_user_type", Value::Int(0)},
                                    {"i_user_merch", Value::Int(0)},
                                    {"c_flag_", Value::Text("x")},
                                    {"d_stamp_", Value::Text("2024-01-02")}});
  EXPECT_TRUE(ok.ok()) << ok.status().message();
  // Both handles are closed before other programs read the files.
  db->reset();
  other->reset();
  ReadersAgree();
}

// Defaults of every form the engine evaluates, on a table of a new file given properties.
TEST_F(DefaultsInFiles, DefaultsOfAnEngineMadeTableGivenProperties) {
  using T = ColumnType;
  const std::string path = dir_.File("made.mdb");
  jet::TableSpec table;
  table.name = "Samples";
  // Only the text columns state a size; the other kinds are given 0.
  for (auto [name, type, size] :
       std::vector<std::tuple<const char*, T, uint16_t>>{{"Ident", T::kLong, 0},
                                                         {"Count", T::kInteger, 0},
                                                         {"Price", T::kCurrency, 0},
                                                         {"Label", T::kText, 20},
                                                         {"Flag", T::kBoolean, 0},
                                                         {"Made", T::kDateTime, 0},
                                                         {"Today", T::kDateTime, 0},
                                                         {"Note", T::kText, 20}}) {
    jet::ColumnSpec c;
    c.name = name;
    c.type = type;
    c.size = size;
    table.columns.push_back(c);
  }
  // Ident is filled by the engine, so it needs no default and gets no chunk in the blob below.
  table.columns[0].autonumber = true;
  table.indexes = {{"PrimaryKey", {"Ident"}, true, true}};
  ASSERT_TRUE(jet::Database::Create(path, {table}).ok());
  // One chunk per column, found by the column's name, after a chunk with an empty name and no
  // properties. The defaults cover a plain number, a leading equals sign, a quoted text with a
  // doubled quote, a Yes, a date literal, a function and, for Note, an expression that cannot be
  // evaluated. Made is also required, and Label refuses empty texts.
  const std::string blob =
      PropertyBlob()
          .Chunk("", {})
          .Chunk("Count", {PropertyBlob::Text("DefaultValue", "42")})
          .Chunk("Price", {PropertyBlob::Text("DefaultValue", "=1.25")})
          .Chunk("Label", {PropertyBlob::Text("DefaultValue", "'it''s'"),
                           PropertyBlob::YesNo("AllowZeroLength", false)})
          .Chunk("Flag", {PropertyBlob::Text("DefaultValue", "Yes")})
          .Chunk("Made", {PropertyBlob::Text("DefaultValue", "#12/31/2024 6:00 PM#"),
                          PropertyBlob::YesNo("Required", true)})
          .Chunk("Today", {PropertyBlob::Text("DefaultValue", "Date()")})
          .Chunk("Note", {PropertyBlob::Text("DefaultValue", "=[Label] & \"!\"")})
          .Bytes();
  // The properties are put in place before the database is opened for writing below, so the engine
  // meets them as it would in any existing file.
  ASSERT_TRUE(jet_test::SetProperties(path, "Samples", blob).ok());
  // This check runs only where mdb-prop is installed; elsewhere it is passed over.
  if (std::system("command -v mdb-prop >/dev/null 2>&1") == 0) {
    // mdbtools reads the blob as the product's own.
    const std::string shown = jet_test::Shell("mdb-prop '" + path + "' Samples");
    EXPECT_NE(shown.find("DefaultValue: #12/31/2024 6:00 PM#"), std::string::npos) << shown;
  }

  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok());
  const auto before = jet_test::ReadFileBytes(path);
  // Note's default is an expression of another column: refused, nothing written.
  auto refused = (*db)->Insert("Samples", {});
  ASSERT_FALSE(refused.ok());
  // The expression may be valid in itself, so the code says that it is not supported and not that
  // the value is wrong.
  EXPECT_EQ(refused.status().code(), jet::ErrorCode::kUnsupported);
  EXPECT_NE(refused.status().message().find("column Note"), std::string::npos)
      << refused.status().message();
  EXPECT_NE(refused.status().message().find("[Label] & \"!\""), std::string::npos)
      << refused.status().message();
  // The refusal comes before anything is stored. The autonumber is not used up either: the next
  // insert still gets Ident 1.
  EXPECT_EQ(jet_test::ReadFileBytes(path), before);

  // Date() follows the real clock here, and midnight may pass during the insert, so the day is
  // taken before and after, and either one is accepted.
  const double today_before = std::floor(jet::LocalNowDays());
  auto id = (*db)->Insert("Samples", {{"Note", Value::Text("given")}});
  ASSERT_TRUE(id.ok()) << id.status().message();
  const double today_after = std::floor(jet::LocalNowDays());
  // Made has a default, but a null given on purpose does not fall back to it, so the required rule
  // refuses the row. The row count of 1 below confirms that nothing was added.
  auto made_null = (*db)->Insert("Samples", {{"Note", Value::Text("x")}, {"Made", Value::Null()}});
  EXPECT_FALSE(made_null.ok());
  EXPECT_NE(made_null.status().message().find("column Made"), std::string::npos);
  db->reset();

  const std::vector<std::string> rows = Rows(path, "Samples");
  ASSERT_EQ(rows.size(), 1u);
  // Everything up to Today can be known in advance: Price 1.25 is 12500 ten-thousandths, and 6 PM
  // on 2024-12-31 is 45657.75. The string ends with the word before Today's number, which depends
  // on the day of the run.
  const std::string fixed = "1,42,currency 12500,\"it's\",true,date 45657.75,date ";
  EXPECT_EQ(rows[0].substr(0, fixed.size()), fixed) << rows[0];
  // Cuts out Today's number, from the end of the fixed part to the next comma.
  const std::string today =
      rows[0].substr(fixed.size(), rows[0].find(',', fixed.size()) - fixed.size());
  EXPECT_TRUE(std::stod(today) == today_before || std::stod(today) == today_after) << rows[0];
  // Note is the last column, so it is what follows the last comma; this works because its text
  // holds no comma.
  EXPECT_EQ(rows[0].substr(rows[0].rfind(',') + 1), "\"given\"");
  ReadersAgree();
}

TEST_F(DefaultsInFiles, SchemaShowsDefaultsAndRules) {
  REQUIRE_FIXTURES();
  const std::string tool = jet_test::BuiltProgram("jet/ostrevan-mdb");
  // Each fragment covers whole lines with their line ends. A rule printed where none belongs
  // therefore fails too: PART_ID must end right after "2 bytes", and the column data after its
  // size.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"indexTestV2000.mdb",
       "  COLUMN otherfk2 Long Integer 4 bytes DEFAULT 0\n  COLUMN data Text (50)\n"},
      {"fixedTextTestV2000.mdb", "  COLUMN c_user_login Text (32) NOT NULL\n"},
      {"bigIndexTestV2000.mdb", "  COLUMN col1 Text (255) NO EMPTY TEXT\n"},
      {"ostrevan-small.mdb",
       "  COLUMN PART_ID Integer 2 bytes\n  COLUMN PART_DESCRIPTION Text (50)\n"},
  };
  for (const auto& [file, expected] : cases) {
    int code = -1;
    const std::string shown =
        jet_test::RunProgram(tool, {"schema", jet_test::Fixture(file)}, &code);
    EXPECT_NE(shown.find(expected), std::string::npos) << file << ":\n" << shown;
  }
}

// A table whose properties cannot be read stays readable, and refuses writes, saying why.
TEST_F(DefaultsInFiles, DamagedPropertiesMakeTheTableReadOnly) {
  REQUIRE_FIXTURES();
  const std::string path = Copy("compIndexTestV2000.mdb");
  std::string blob;
  {
    // Opened only to fetch the blob, and closed at the end of the block before SetProperties
    // changes the same file.
    auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
    ASSERT_TRUE(db.ok());
    blob = jet_test::PropertiesOf(**db, "Table1");
  }
  // Makes sure there is a real blob to damage, and that the two bytes changed next lie inside it.
  ASSERT_GT(blob.size(), 100u);
  blob[4] = '\x7F';  // the names chunk now claims more than the blob holds
  blob[5] = '\x7F';
  ASSERT_TRUE(jet_test::SetProperties(path, "Table1", blob).ok());

  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok());
  auto def = (*db)->GetTable("Table1");
  // The damage does not stop the definition from being read; it only clears writable and records
  // the reason.
  ASSERT_TRUE(def.ok()) << def.status().message();
  EXPECT_FALSE(def->writable);
  EXPECT_NE(
      def->read_only_reason.find("table Table1: the properties in its catalog row are damaged"),
      std::string::npos)
      << def->read_only_reason;
  // All rows can still be read, here through a second handle while the first is open.
  EXPECT_EQ(Rows(path, "Table1").size(), 512u);
  const auto before = jet_test::ReadFileBytes(path);
  auto insert = (*db)->Insert("Table1", {{"CD_AGENTE", Value::Int(1)}});
  ASSERT_FALSE(insert.ok());
  // The database was opened for writing, so the refusal comes from the table alone, and its
  // message passes on the reason found above.
  EXPECT_EQ(insert.status().code(), jet::ErrorCode::kReadOnly);
  EXPECT_NE(insert.status().message().find("damaged"), std::string::npos)
      << insert.status().message();
  EXPECT_EQ(jet_test::ReadFileBytes(path), before);
  auto faults = (*db)->Check();
  ASSERT_TRUE(faults.ok());
  // Exactly one fault: the check reports the damaged properties and finds nothing else to report
  // in the file.
  ASSERT_EQ(faults->size(), 1u);
  EXPECT_NE((*faults)[0].find("table Table1: the properties"), std::string::npos) << (*faults)[0];
}

}  // namespace
