// A file holding every value kind, written through the engine, read alike by ostrevan-mdb,
// mdb-reader and mdb-export: covers the kinds the product-written fixtures lack (Byte, Currency,
// Single, Binary, replication ID, scaled Decimal) and long values inline, on one page and chained
// over several.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "jet/database.h"
#include "jet_test_support.h"

namespace {

using jet::ColumnType;
using jet::Value;

// Builds a table with a column of each listed kind, fills it with extreme, long, partial and empty
// rows, and checks that others read the file as the engine does. The engine's own cursor first
// confirms the long values; then a Python script compares the readers on the same path. An engine
// that answers kUnsupported, or a reader that is not installed, skips the test instead of failing
// it. Rows are found again by position, so the cursor checks rely on the order of insertion.
std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(EveryKind, WrittenFileIsReadAlikeByTheIndependentReaders) {
  jet_test::ScratchDir dir;
  const std::string path = dir.File("kinds.mdb");
  jet::TableSpec table;
  table.name = "ALLTYPES";
  table.columns = {
      {"BOOL_COL", ColumnType::kBoolean},   {"BYTE_COL", ColumnType::kByte},
      {"INT_COL", ColumnType::kInteger},    {"LONG_COL", ColumnType::kLong},
      {"MONEY_COL", ColumnType::kCurrency}, {"SINGLE_COL", ColumnType::kSingle},
      {"DOUBLE_COL", ColumnType::kDouble},  {"DATE_COL", ColumnType::kDateTime},
      {"TEXT_COL", ColumnType::kText, 100}, {"MEMO_COL", ColumnType::kMemo},
      {"OLE_COL", ColumnType::kOle},        {"GUID_COL", ColumnType::kGuid},
  };
  // Added apart from the list because it also needs a precision and a scale: 18 digits, 4 of them
  // after the point, which is why the values below have four decimals.
  jet::ColumnSpec decimal{"DEC_COL", ColumnType::kNumeric};
  decimal.precision = 18;
  decimal.scale = 4;
  table.columns.push_back(decimal);
  auto created = jet::Database::Create(path, {table});
  if (!created.ok() && created.status().code() == jet::ErrorCode::kUnsupported) {
    GTEST_SKIP() << created.status().message();
  }
  ASSERT_TRUE(created.ok()) << created.status().message();
  jet::Database& db = **created;

  std::string ole;
  // The cast keeps the low byte, and since 7 is odd the sequence passes through all 256 byte
  // values, zero included, before it repeats. At 9000 bytes the value cannot fit on two 4096-byte
  // pages.
  for (int i = 0; i < 9000; ++i) ole.push_back(static_cast<char>(i * 7));
  const std::array<uint8_t, 16> guid = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                        0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  // The first memo repeated below has 26 * 60 = 1560 characters, which stay under 4096 bytes even
  // at two bytes each; the second has 21 * 1200 = 25200 and must spread over pages. 0.1f is
  // already rounded to single precision, so storing it as a Single loses nothing. The last row
  // names no column at all.
  const jet::NamedValues rows[] = {
      {{"BOOL_COL", Value::Bool(true)},
       {"BYTE_COL", Value::Int(255)},
       {"INT_COL", Value::Int(-32768)},
       {"LONG_COL", Value::Int(2147483647)},
       {"MONEY_COL", Value::Currency(-1234567)},
       {"SINGLE_COL", Value::Double(0.1f)},
       {"DOUBLE_COL", Value::Double(1e-300)},
       {"DATE_COL", Value::DateTime(38751.5)},
       {"TEXT_COL", Value::Text("plain ascii")},
       {"MEMO_COL", Value::Text("short memo")},
       {"OLE_COL", Value::Bytes("\x01\x02\x03")},
       {"GUID_COL", Value::Guid(guid)},
       {"DEC_COL", Value::Decimal("-12.3400")}},
      {{"BOOL_COL", Value::Bool(false)},
       {"BYTE_COL", Value::Int(0)},
       {"TEXT_COL", Value::Text("Grüße \xCE\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80")},
       {"MEMO_COL", Value::Text(Repeat("a long value on one page. ", 60))},
       {"OLE_COL", Value::Bytes(ole)},
       {"DEC_COL", Value::Decimal("0.0005")},
       {"DATE_COL", Value::DateTime(2.75)}},
      {{"MEMO_COL", Value::Text(Repeat("chained over pages \xE2\x9C\x93 ", 1200))},
       {"MONEY_COL", Value::Currency(0)},
       {"SINGLE_COL", Value::Double(-3.5)}},
      {},
  };
  for (const jet::NamedValues& row : rows) {
    auto inserted = db.Insert("ALLTYPES", row);
    if (!inserted.ok() && inserted.status().code() == jet::ErrorCode::kUnsupported) {
      GTEST_SKIP() << inserted.status().message();
    }
    ASSERT_TRUE(inserted.ok()) << inserted.status().message();
  }

  // The long values come back whole through the engine's own cursor.
  auto cursor = db.OpenCursor("ALLTYPES");
  ASSERT_TRUE(cursor.ok()) << cursor.status().message();
  const int memo = (*cursor)->table().ColumnIndex("MEMO_COL");
  const int ole_col = (*cursor)->table().ColumnIndex("OLE_COL");
  // The cursor opens on the first row, so one step reaches the row with the 9000-byte value and
  // the next step the row with the chained memo.
  ASSERT_TRUE((*cursor)->MoveNext().ok());
  EXPECT_EQ((*cursor)->Get(ole_col)->text(), ole);
  ASSERT_TRUE((*cursor)->MoveNext().ok());
  EXPECT_EQ((*cursor)->Get(memo)->text(), Repeat("chained over pages \xE2\x9C\x93 ", 1200));

#ifdef _WIN32
  // The skip returns from the test, so on Windows the checks above still run but the command below
  // does not.
  GTEST_SKIP() << "the independent readers (mdbtools, mdb-reader, Python) are Linux programs, not "
                  "started from a Windows build; the dumps and files of the Wine run are compared "
                  "with the Linux build's instead";
#endif
  // The database is still open here, so the readers see what the file holds at this point, without
  // help from a close.
  const std::string command = std::string("python3 ") + OSTREVAN_SOURCE_DIR +
                              "/tests/readers/compare_readers.py --tool " + OSTREVAN_BINARY_DIR +
                              "/jet/ostrevan-mdb " + path;
  const int code = jet_test::ExitCode(std::system(command.c_str()));
  // The script's exit code 77 means skip; it has to be tested before the comparison with 0, which
  // would count it as a failure.
  if (code == 77) GTEST_SKIP() << "an independent reader is not installed";
  EXPECT_EQ(code, 0) << command;
}

}  // namespace
