// New database files: what other readers see in them, how the system catalog compares with a
// file the product created, and what the creator refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "create/create_file.h"
#include "format/index_page.h"
#include "jet_test_support.h"
#include "read/pager.h"
#include "read/table_definition.h"

namespace fs = std::filesystem;

namespace {

using jet_test::Shell;

// The npm reader of the format, where the test setup installed it; empty when it did not.
std::string MdbReaderEntry() {
  // Built from the source directory fixed at compile time, so the reader is found whatever folder
  // the tests are started in.
  const fs::path entry =
      fs::path(OSTREVAN_SOURCE_DIR) / "tests/readers/node_modules/mdb-reader/lib/node/index.js";
  // Both the module's file and a node on the PATH are needed. `command -v` gives a nonzero status
  // when node is missing, and either lack returns an empty string, which the caller turns into a
  // skip.
  if (!fs::exists(entry) || std::system("command -v node >/dev/null 2>&1") != 0) return {};
  return entry.string();
}

// Every table (system ones too) as mdb-reader sees it: one line per table with its row count
// and its columns as name:type:size.
std::string MdbReaderTables(const std::string& entry, const std::string& file) {
  // The script travels inside double quotes on a shell command line, so it must keep to single
  // quotes and hold no `$` or backquote, which the shell would act on. With `-e` there is no
  // script file, so `process.argv[1]` is already the database path. getData() is called though its
  // result is dropped, to make the reader go through the rows as well as the definitions.
  const std::string script =
      "import MDBReader from 'file://" + entry +
      "';"
      "import { readFileSync } from 'fs';"
      "const r = new MDBReader(readFileSync(process.argv[1]));"
      "for (const n of r.getTableNames({normalTables: true, systemTables: true})) {"
      "  const t = r.getTable(n); t.getData();"
      "  console.log(n + ' ' + t.rowCount + ' ' + t.getColumns().map(c => c.name + ':' + c.type + "
      "':' + c.size).join(' '));"
      "}";
  // The import statements need the module input type. Error output is merged in, so an exception
  // in the reader shows up in the text that a failed expectation prints.
  return Shell("node --input-type=module -e \"" + script + "\" '" + file + "' 2>&1");
}

// Runs the comparison of ostrevan-mdb, mdb-reader and mdb-export over the files in `dir`:
// 0 when all agree, 77 when a reader is not installed.
int CompareReaders(const fs::path& dir, std::string* output) {
#ifdef _WIN32
  *output =
      "the independent readers (mdbtools, mdb-reader, Python) are Linux programs, not started from "
      "a Windows build; the dumps and files of the Wine run are compared with the Linux build's "
      "instead";
  return 77;
#endif
  // The script is given the whole folder, so whatever database files a test leaves in its scratch
  // directory are part of the comparison. Its exit code is the verdict and its text goes to the
  // caller for the failure message.
  int status = 0;
  *output = Shell(std::string("python3 '") + OSTREVAN_SOURCE_DIR +
                      "/tests/readers/compare_readers.py' --tool '" + OSTREVAN_BINARY_DIR +
                      "/jet/ostrevan-mdb' '" + dir.string() + "' 2>&1",
                  &status);
  return jet_test::ExitCode(status);
}

// Looks for mdb-export alone and takes it as the sign of the whole mdbtools package: the tests
// also run mdb-tables, mdb-schema and mdb-prop on the strength of this answer.
bool HaveMdbtools() { return std::system("command -v mdb-export >/dev/null 2>&1") == 0; }

// Binary mode keeps the bytes as they are on disk, which the index page comparison relies on. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test an empty directory of its own under the system's temporary folder. The process
// id and the test's name are both in its name, so test processes running side by side do not meet
// in one folder.
class CreateDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("jet_create_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Cleared before it is made: a folder left by an aborted run with the same process id would
    // upset the tests that count the directory's entries or expect none.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Runs after a skip or a failed ASSERT as well. The databases are locals of the test bodies, so
  // their handles are gone by the time the files are deleted.
  void TearDown() override { fs::remove_all(dir_); }
  // Only joins the names and creates nothing, so "missing/plant.mdb" yields a path whose folder
  // does not exist.
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// A size of 0 leaves the length to the column kind; a text column must be given one. Text sizes
// count characters: Label's 40 is shown as "Text (40)" by mdb-schema and as 80 bytes by
// mdb-reader.
jet::ColumnSpec Col(const char* name, jet::ColumnType type, uint16_t size = 0) {
  jet::ColumnSpec c;
  c.name = name;
  c.type = type;
  c.size = size;
  return c;
}

// A table with a column of every kind the engine reads, and indexes of every shape.
jet::TableSpec EveryKind() {
  using T = jet::ColumnType;
  jet::TableSpec t;
  t.name = "Samples";
  // The positions matter: the refusal cases below change columns[1], [2], [9] (Label) and [13]
  // (Amount) by number, and the mdbtools and mdb-reader tests expect this exact order. Add new
  // columns at the end, or renumber those uses.
  t.columns = {Col("Ident", T::kLong),     Col("Flag", T::kBoolean),   Col("Small", T::kByte),
               Col("Count", T::kInteger),  Col("Money", T::kCurrency), Col("Ratio", T::kSingle),
               Col("Rate", T::kDouble),    Col("Stamp", T::kDateTime), Col("Raw", T::kBinary),
               Col("Label", T::kText, 40), Col("Blob", T::kOle),       Col("Notes", T::kMemo),
               Col("Tag", T::kGuid),       Col("Amount", T::kNumeric)};
  // Lets the rows test leave Ident out of its inserts, although it is the primary key.
  t.columns[0].autonumber = true;
  // Precision counts all digits and scale those after the point, so 12 and 3 leave nine before it.
  // The value -123456789.125 in the rows test fills the column completely.
  t.columns[13].precision = 12;
  t.columns[13].scale = 3;
  // The first flag marks the primary key, the second a unique index. RatePlace has to allow
  // duplicates: two of the rows inserted below have neither Rate nor Stamp, which gives the same
  // all-null key twice. The refusal cases reach indexes[1] and [2] by position.
  t.indexes = {{"PrimaryKey", {"Ident"}, true, true},
               {"Label", {"Label"}, false, true},
               {"Count", {"Count"}, false, false},
               {"RatePlace", {"Rate", "Stamp"}, false, false}};
  return t;
}

TEST_F(CreateDatabaseTest, EveryColumnKindReadsBackInMdbtools) {
  if (!HaveMdbtools()) GTEST_SKIP() << "mdbtools is not installed";
  const std::string path = PathOf("kinds.mdb");
  ASSERT_TRUE(jet::create::WriteNewDatabaseFile(path, {EveryKind()}).ok());

  // Without -S mdb-tables lists user tables only, so this exact output also shows that the system
  // tables are marked as such in the catalog.
  EXPECT_EQ(Shell("mdb-tables -1 '" + path + "'"), "Samples\n");
  const std::string schema = Shell("mdb-schema '" + path + "' access");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Ident", "Long Integer"}, {"Flag", "Boolean"},   {"Small", "Byte"},
      {"Count", "Integer"},      {"Money", "Currency"}, {"Ratio", "Single"},
      {"Rate", "Double"},        {"Stamp", "DateTime"}, {"Raw", "Binary"},
      {"Label", "Text (40)"},    {"Blob", "OLE"},       {"Notes", "Memo/Hyperlink"},
      {"Tag", "Replication ID"}, {"Amount", "Numeric"}};
  // The three tabs are mdb-schema's own layout. The match ends with the type name, so whatever
  // follows it on the line, such as a comma, does not matter.
  for (const auto& [column, type] : expected)
    EXPECT_NE(schema.find("[" + column + "]\t\t\t" + type), std::string::npos)
        << column << " is not " << type << " in:\n"
        << schema;

  // Exported: the columns in their order and no rows.
  EXPECT_EQ(Shell("mdb-export '" + path + "' Samples"),
            "Ident,Flag,Small,Count,Money,Ratio,Rate,Stamp,Raw,Label,Blob,Notes,Tag,Amount\n");
  // The postgres dialect is asked for because it writes the indexes out as statements. It
  // lowercases the names and joins table and index, so Label on Samples becomes samples_label_idx.
  const std::string indexes = Shell("mdb-schema '" + path + "' postgres");
  EXPECT_NE(indexes.find("PRIMARY KEY (\"ident\")"), std::string::npos) << indexes;
  EXPECT_NE(indexes.find("CREATE UNIQUE INDEX \"samples_label_idx\""), std::string::npos)
      << indexes;
  // The order inside the parentheses is the point here: Rate has to come before Stamp, as the
  // specification lists them.
  EXPECT_NE(indexes.find("(\"rate\", \"stamp\")"), std::string::npos) << indexes;
}

TEST_F(CreateDatabaseTest, EveryColumnKindReadsBackInMdbReader) {
  const std::string entry = MdbReaderEntry();
  if (entry.empty()) GTEST_SKIP() << "mdb-reader is not installed in tests/readers";
  const std::string path = PathOf("kinds.mdb");
  ASSERT_TRUE(jet::create::WriteNewDatabaseFile(path, {EveryKind()}).ok());
  const std::string tables = MdbReaderTables(entry, path);
  // The sizes are in bytes. Label's 40 characters make 80, as Jet 4 text takes two bytes a
  // character, and Raw, created without a size, comes back as 255. The 0 after the table name is
  // its row count.
  EXPECT_NE(tables.find("Samples 0 Ident:long:4 Flag:boolean:0 Small:byte:1 Count:integer:2 "
                        "Money:currency:8 Ratio:float:4 Rate:double:8 Stamp:datetime:8 "
                        "Raw:binary:255 Label:text:80 Blob:ole:0 Notes:memo:0 "
                        "Tag:repid:16 Amount:numeric:17"),
            std::string::npos)
      << tables;
  // Nine rows are the eight that a file without user tables has, which the catalog test below
  // counts, and one for Samples. Name's 510 bytes are 255 characters.
  EXPECT_NE(tables.find("MSysObjects 9 Id:long:4 ParentId:long:4 Name:text:510"), std::string::npos)
      << tables;
}

// Rows of every kind, nulls among them, written into a new file read back alike in the engine,
// mdb-reader and mdbtools. (The binary value has no zero byte: mdb-export cuts binary values at
// the first one; and the replication ID stays null, as mdb-export writes it as hex of its text.)
TEST_F(CreateDatabaseTest, RowsOfEveryKindReadBackAlikeInEveryReader) {
  const std::string path = PathOf("filled.mdb");
  {
    // The handle lives only in this block, so it is released before the other readers open the
    // file.
    auto db = jet::Database::Create(path, {EveryKind()});
    ASSERT_TRUE(db.ok()) << db.status().message();
    // The first row goes to the limits: 255 and -32768 are the ends of Byte and Integer, and the
    // 5000-byte Blob is larger than a 4096-byte page, so it cannot lie in its row. 0.5 is exact in
    // single precision, so widening it to a double changes nothing. 45000.75 is a day count whose
    // .75 means 18:00. Labels differ from row to row because their index is unique.
    const std::vector<jet::NamedValues> rows = {
        {{"Flag", jet::Value::Bool(true)},
         {"Small", jet::Value::Int(255)},
         {"Count", jet::Value::Int(-32768)},
         {"Money", jet::Value::Currency(-123456789)},
         {"Ratio", jet::Value::Double(0.5)},
         {"Rate", jet::Value::Double(-1.25e10)},
         {"Stamp", jet::Value::DateTime(45000.75)},
         {"Raw", jet::Value::Bytes("\x01\x7F\xFF")},
         {"Label", jet::Value::Text("Cell_1")},
         {"Blob", jet::Value::Bytes(std::string(5000, 'x'))},
         {"Notes", jet::Value::Text(std::string(3000, 'n') + " \xC3\xA9t\xC3\xA9")},
         {"Amount", jet::Value::Decimal("-123456789.125")}},
        {{"Label", jet::Value::Text("Bare")}},  // every other column null
        {{"Flag", jet::Value::Bool(false)},
         {"Count", jet::Value::Int(32767)},
         {"Label", jet::Value::Text("Cell_3")},
         {"Notes", jet::Value::Text("short")},
         {"Amount", jet::Value::Decimal("0.001")}},
    };
    // Probes for write support without changing the file: an engine that cannot write answers
    // kUnsupported, while one that can fails on the unknown table name with another code.
    if ((*db)->Insert("no such table", {}).status().code() == jet::ErrorCode::kUnsupported)
      GTEST_SKIP() << "the engine cannot write yet";
    for (const auto& row : rows) {
      auto id = (*db)->Insert("Samples", row);
      ASSERT_TRUE(id.ok()) << id.status().message();
    }
    // Two separate answers: ok() says that the check could run, the empty list that it found
    // nothing. front() is evaluated only when the expectation fails, so it is not called on an
    // empty list.
    auto faults = (*db)->Check();
    ASSERT_TRUE(faults.ok()) << faults.status().message();
    EXPECT_TRUE(faults->empty()) << faults->front();
  }
  std::string output;
  const int rc = CompareReaders(dir_, &output);
  // A missing reader becomes a skip only here, after the engine's own inserts and check have been
  // tested.
  if (rc == 77) GTEST_SKIP() << "a reader is not installed: " << output;
  EXPECT_EQ(rc, 0) << output;
}

// The rows the catalog of every new file holds, against those of a file the product created:
// the same ids, parents, names, types and flags for the objects both have.
TEST_F(CreateDatabaseTest, CatalogRowsMatchTheProductsEmptyDatabase) {
  if (!HaveMdbtools()) GTEST_SKIP() << "mdbtools is not installed";
  const fs::path empty = fs::path(OSTREVAN_SHARED_DIR) / "fixtures/jet4/empty.mdb";
  if (!fs::exists(empty)) GTEST_SKIP() << "fixtures not found at " << empty;
  const std::string path = PathOf("catalog.mdb");
  ASSERT_TRUE(jet::create::WriteNewDatabaseFile(path, {}).ok());

  auto rows = [](const std::string& file) {
    // Id, ParentId, Name, Type, Flags of every catalog row.
    std::vector<std::string> out;
    // -Q drops the quotes and '|' parts the fields, so cut can pick them by number. Fields 5 to 7
    // are left out of the comparison.
    std::stringstream in(
        Shell("mdb-export -Q -d '|' '" + file + "' MSysObjects | cut -d'|' -f1-4,8"));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) out.push_back(line);
    return out;
  };
  const std::vector<std::string> mine = rows(path);
  const std::vector<std::string> product = rows(empty.string());
  // The exact count is needed because the loop below works in one direction: it finds each of our
  // rows in the product's file, and the product may have more. A row missing from ours would show
  // up only in this number.
  ASSERT_EQ(mine.size(), 8u);
  for (const std::string& row : mine)
    EXPECT_NE(std::find(product.begin(), product.end(), row), product.end()) << row;
  EXPECT_EQ(Shell("mdb-tables -S -1 '" + path + "'"),
            "MSysObjects\nMSysACEs\nMSysQueries\nMSysRelationships\n");
}

// The system tables' columns, as mdbtools exports them, in the order the product gives them.
TEST_F(CreateDatabaseTest, SystemTableColumnsMatchTheProductsEmptyDatabase) {
  if (!HaveMdbtools()) GTEST_SKIP() << "mdbtools is not installed";
  const fs::path empty = fs::path(OSTREVAN_SHARED_DIR) / "fixtures/jet4/empty.mdb";
  if (!fs::exists(empty)) GTEST_SKIP() << "fixtures not found at " << empty;
  const std::string path = PathOf("system.mdb");
  ASSERT_TRUE(jet::create::WriteNewDatabaseFile(path, {}).ok());
  for (const char* table : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}) {
    // Keeps just the line of column names, so differing rows in the two files play no part.
    auto header = [&](const std::string& file) {
      return Shell("mdb-export '" + file + "' " + table + " | head -1");
    };
    EXPECT_EQ(header(path), header(empty.string())) << table;
  }
}

// The system tables' definitions, column by column and index by index, against those of the
// product's empty database: kinds, numbers, row slots and offsets, lengths, flags, sort orders;
// the indexes' columns, flags, numbers and kinds. Row counts, pages and map pointers differ
// by nature and are left out.
TEST_F(CreateDatabaseTest, SystemTableDefinitionsMatchTheProductsEmptyDatabase) {
  const fs::path empty = fs::path(OSTREVAN_SHARED_DIR) / "fixtures/jet4/empty.mdb";
  if (!fs::exists(empty)) GTEST_SKIP() << "fixtures not found at " << empty;
  const std::string path = PathOf("definitions.mdb");
  ASSERT_TRUE(jet::create::WriteNewDatabaseFile(path, {}).ok());

  // Turns one definition into lines of text, so that a mismatch prints the very column or index
  // that differs. It uses the engine's own reader on both files and needs no mdbtools. ASSERT
  // macros cannot be used in a lambda that returns a value, hence the EXPECT and early return
  // pairs.
  auto describe = [](const std::string& file, uint32_t page) {
    std::vector<std::string> lines;
    auto pager = jet::Pager::Open(file, jet::OpenMode::kReadOnly);
    EXPECT_TRUE(pager.ok()) << pager.status().message();
    if (!pager.ok()) return lines;
    auto table = jet::TableLayout::Read(**pager, page, "system table");
    EXPECT_TRUE(table.ok()) << table.status().message();
    if (!table.ok()) return lines;
    const jet::TableLayout& t = **table;
    lines.push_back("type " + std::to_string(t.table_type) + " columns " +
                    std::to_string(t.max_columns) + " variable " + std::to_string(t.var_columns));
    for (const jet::ColumnLayout& c : t.columns) {
      std::ostringstream line;
      line << "column " << c.name << " kind " << int(c.type_code) << " number " << c.number
           << " flags " << int(c.flags) << " ext " << int(c.ext_flags) << " length " << c.length
           << " sort " << c.sort_order << " code " << c.code_page;
      // A fixed column is found by its byte offset and a variable one by its slot, so only the one
      // that applies is compared.
      if (c.fixed())
        line << " at " << c.fixed_offset;
      else
        line << " slot " << c.var_index;
      lines.push_back(line.str());
    }
    // Real indexes carry the key columns and logical ones the names. A logical index refers to its
    // real one by number, so the order of both lists is compared too. Columns 1 and 2, both
    // ascending, print as " 1+ 2+".
    for (const jet::RealIndexLayout& r : t.real_indexes) {
      std::ostringstream line;
      line << "real index flags " << int(r.flags) << " columns";
      for (const auto& c : r.columns) line << " " << c.number << (c.ascending ? "+" : "-");
      lines.push_back(line.str());
    }
    for (const jet::LogicalIndexLayout& l : t.indexes)
      lines.push_back("index " + l.name + " number " + std::to_string(l.number) + " real " +
                      std::to_string(l.real_index) + " kind " + std::to_string(l.kind) +
                      " related " + std::to_string(l.related_index));
    return lines;
  };
  // The same page number is read from both files, so each definition must also sit on the page
  // where the product puts it.
  for (uint32_t page : {2u, 3u, 4u, 5u})  // MSysObjects, MSysACEs, MSysQueries, MSysRelationships
    EXPECT_EQ(describe(path, page), describe(empty.string(), page)) << "definition page " << page;
}

// The catalog's index keys for the rows every file has are byte for byte those the product
// wrote, so that the product finds its system tables by name through the index.
TEST_F(CreateDatabaseTest, CatalogIndexKeysMatchTheProducts) {
  const fs::path adox = fs::path(OSTREVAN_SHARED_DIR) / "fixtures/jet4/adox_jet4.mdb";
  if (!fs::exists(adox)) GTEST_SKIP() << "fixtures not found at " << adox;
  const std::string path = PathOf("keys.mdb");
  ASSERT_TRUE(jet::create::WriteNewDatabaseFile(path, {}).ok());

  auto entries = [](const std::string& file, int page) {
    jet::IndexPage decoded;
    // Cuts one 4096-byte page out of the file: page 7 starts at byte 28672.
    EXPECT_TRUE(
        jet::IndexPage::DecodeFrom(ReadAll(file).substr(static_cast<size_t>(page) * 4096, 4096),
                                   static_cast<uint32_t>(page), &decoded)
            .ok());
    std::vector<std::tuple<std::string, uint32_t, uint8_t>> out;
    // The page and slot of the row go into the comparison with the key, so the catalog rows must
    // also lie where the product stored them.
    for (const jet::IndexEntry& e : decoded.entries) out.emplace_back(e.key, e.page, e.slot);
    return out;
  };
  for (int page : {7, 8}) {  // the (ParentId, Name) and Id indexes of MSysObjects
    EXPECT_EQ(entries(path, page), entries(adox.string(), page)) << "index page " << page;
  }
}

TEST_F(CreateDatabaseTest, AnExistingFileIsLeftAlone) {
  const std::string path = PathOf("kept.mdb");
  { std::ofstream(path) << "precious"; }
  // The file holds plain text, not a database: its mere existence is what must be refused.
  const jet::Status st = jet::create::WriteNewDatabaseFile(path, {EveryKind()});
  EXPECT_EQ(st.code(), jet::ErrorCode::kIo);
  EXPECT_NE(st.message().find("exists already"), std::string::npos) << st.message();
  EXPECT_EQ(ReadAll(path), "precious");
  // Exactly one entry in the folder means that no partial or temporary file was left beside the
  // kept one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(CreateDatabaseTest, AFolderThatIsNotThereIsAnIoErrorNamingThePath) {
  const std::string path = PathOf("missing/plant.mdb");
  const jet::Status st = jet::create::WriteNewDatabaseFile(path, {EveryKind()});
  EXPECT_EQ(st.code(), jet::ErrorCode::kIo);
  EXPECT_NE(st.message().find(path), std::string::npos) << st.message();
  // The missing folder must not be created on the way to the error either.
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A required column is kept as the product keeps it, a Required property in the table's catalog
// row: the engine enforces it, and mdbtools reads it.
TEST_F(CreateDatabaseTest, RequiredColumnsAreStoredAsTheirProperty) {
  using T = jet::ColumnType;
  const std::string path = PathOf("required.mdb");
  jet::TableSpec t;
  t.name = "Parts";
  // The fourth value makes a column required. Note leaves it out and so stays nullable, which
  // gives the checks below a counterexample.
  t.columns = {{"Ident", T::kLong, 0, true}, {"Label", T::kText, 20, true}, {"Note", T::kMemo}};
  t.indexes = {{"PrimaryKey", {"Ident"}, true, true}, {"NoteIndex", {"Note"}, false, false}};
  {
    auto db = jet::Database::Create(path, {t});
    ASSERT_TRUE(db.ok()) << db.status().message();
    // Label is left out, and the message must name it so that the user knows which column to fill.
    auto refused =
        (*db)->Insert("Parts", {{"Ident", jet::Value::Int(1)}, {"Note", jet::Value::Text("Kiwi")}});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.status().message().find("Label"), std::string::npos)
        << refused.status().message();
    ASSERT_TRUE((*db)
                    ->Insert("Parts", {{"Ident", jet::Value::Int(2)},
                                       {"Label", jet::Value::Text("Widget 40")},
                                       {"Note", jet::Value::Text("Kiwi")}})
                    .ok());
    EXPECT_TRUE((*db)->Check()->empty());
  }
  // Opened afresh after the creating handle is gone, so the nullable flags must come from the file
  // and not from that handle's memory.
  auto db = jet::Database::Open(path, jet::OpenMode::kReadOnly);
  ASSERT_TRUE(db.ok());
  auto def = (*db)->GetTable("Parts");
  ASSERT_TRUE(def.ok());
  EXPECT_FALSE(def->columns[0].nullable);
  EXPECT_FALSE(def->columns[1].nullable);
  EXPECT_TRUE(def->columns[2].nullable);
  // Returns instead of skipping, because the engine's part of the test has already been carried
  // out and should count as passed.
  if (!HaveMdbtools()) return;
  const std::string props = Shell("mdb-prop '" + path + "' Parts 2>&1");
  EXPECT_NE(props.find("name: Ident\n\tRequired: yes"), std::string::npos) << props;
  EXPECT_NE(props.find("name: Label\n\tRequired: yes"), std::string::npos) << props;
  // A column that is not required has no entry at all in the listing, rather than one that says
  // no.
  EXPECT_EQ(props.find("name: Note"), std::string::npos) << props;
}

TEST_F(CreateDatabaseTest, BadSpecificationsAreRefusedAndNoFileIsLeft) {
  using T = jet::ColumnType;
  // Each case starts from a fresh copy of EveryKind, which the tests above show to be accepted,
  // and changes one thing, so a refusal can be put down to that change.
  auto with = [](auto change) {
    jet::TableSpec t = EveryKind();
    change(t);
    return std::vector<jet::TableSpec>{t};
  };
  struct Case {
    const char* what;
    std::vector<jet::TableSpec> tables;
    jet::ErrorCode code;
  };
  // Some cases sit right at a limit: 256 is one past the longest text, and a scale of 13 is one
  // past Amount's precision of 12. IDENT clashes with Ident because column names are compared
  // without case, and \xC3 opens a UTF-8 sequence that never continues. kUnsupported is expected
  // for the two indexes on Blob and Raw, kInvalidValue elsewhere.
  const std::vector<Case> cases = {
      {"two tables of one name", {EveryKind(), EveryKind()}, jet::ErrorCode::kInvalidValue},
      {"a system name", with([](auto& t) { t.name = "MSysExtra"; }), jet::ErrorCode::kInvalidValue},
      {"no columns", with([](auto& t) {
         // The indexes go as well; otherwise they would name columns that no longer exist and the
         // refusal could come from them.
         t.columns.clear();
         t.indexes.clear();
       }),
       jet::ErrorCode::kInvalidValue},
      {"a text of no size", with([](auto& t) { t.columns[9].size = 0; }),
       jet::ErrorCode::kInvalidValue},
      {"a text too long", with([](auto& t) { t.columns[9].size = 256; }),
       jet::ErrorCode::kInvalidValue},
      {"a column twice", with([](auto& t) { t.columns[1].name = "IDENT"; }),
       jet::ErrorCode::kInvalidValue},
      {"an autonumber text", with([](auto& t) { t.columns[9].autonumber = true; }),
       jet::ErrorCode::kInvalidValue},
      {"an index on no column", with([](auto& t) { t.indexes[2].columns = {"Nothing"}; }),
       jet::ErrorCode::kInvalidValue},
      {"two primary keys", with([](auto& t) { t.indexes[1].primary = true; }),
       jet::ErrorCode::kInvalidValue},
      {"an indexed OLE column", with([](auto& t) { t.indexes[2].columns = {"Blob"}; }),
       jet::ErrorCode::kUnsupported},
      {"an indexed Binary column", with([](auto& t) { t.indexes[2].columns = {"Raw"}; }),
       jet::ErrorCode::kUnsupported},
      {"a Decimal scale past its precision", with([](auto& t) { t.columns[13].scale = 13; }),
       jet::ErrorCode::kInvalidValue},
      {"a name not UTF-8", with([](auto& t) { t.columns[2].name = "Bad\xC3"; }),
       jet::ErrorCode::kInvalidValue},
      {"a kind of no column", with([](auto& t) { t.columns[2].type = static_cast<T>(0x0D); }),
       jet::ErrorCode::kInvalidValue},
  };
  // All cases share one path, so a file left by one would make the next fail as already existing.
  for (const Case& c : cases) {
    const std::string path = PathOf("refused.mdb");
    const jet::Status st = jet::create::WriteNewDatabaseFile(path, c.tables);
    EXPECT_EQ(st.code(), c.code) << c.what << ": " << st.message();
    EXPECT_FALSE(fs::exists(path)) << c.what;
  }
  // Also catches leftovers under other names, which the check for refused.mdb in the loop cannot
  // see.
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
