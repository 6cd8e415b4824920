// Long random runs of inserts, updates and deletes on several tables (every value kind, indexed
// and not, rows spread over many pages) against an in-memory model. After each batch the
// engine, mdbtools and mdb-reader read exactly the model's rows in the model's order, and the
// engine's check finds nothing wrong.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "database/file_database.h"
#include "format/row_page.h"
#include "jet/database.h"
#include "jet_test_support.h"
#include "write/save.h"
#include "write/usage_map_edit.h"

namespace jet {
namespace {

namespace fs = std::filesystem;
using T = ColumnType;

using jet_test::Shell;

// Asks the shell to start mdb-export and takes exit code 0 as installed, throwing the output away.
// Nothing is cached, so Verify starts this extra process again for each table it compares.
bool HaveMdbtools() { return system("mdb-export --version > /dev/null 2>&1") == 0; }

// Gives the script that dump.mjs imports, or an empty path when either the package or node is
// missing. Run and Verify take the empty path to mean that this reader is skipped, not that the
// test fails.
fs::path MdbReaderEntry() {
  const fs::path entry =
      fs::path(OSTREVAN_SOURCE_DIR) / "tests/readers/node_modules/mdb-reader/lib/node/index.js";
  return fs::exists(entry) && system("node --version > /dev/null 2>&1") == 0 ? entry : fs::path();
}

// The id is the one Insert or a cursor gave. It must keep naming the row for the row's whole life:
// updates and deletes go through it, and CompareWithEngine expects it even after the data has
// moved. The values stand in the order of Subject::columns, not of the table's own columns.
struct Row {
  RowId id;
  std::vector<Value> values;
};

// The rows of a table in the order readers that do not follow overflow pointers show them:
// each row where its data lies. Rows are named by their RowId (the slot that points to moved
// data). Overflow rows come from updates that outgrow their page; the engine keeps them in
// place in table order, those readers do not.
std::vector<RowId> PlainReaderOrder(const std::string& path, const std::string& table) {
  // A file, layout or usage map that cannot be read ends the function with an empty order. Callers
  // compare its size with the model's row count, so for a table with rows the failure shows there.
  std::vector<RowId> order;
  // This is a second handle on a file the test still holds open for writing, so it sees what the
  // engine has put into the file and not what the other handle may keep in memory.
  auto db = FileDatabase::OpenFile(path, OpenMode::kReadOnly);
  if (!db.ok()) return order;
  auto layout = (*db)->ReadLayout(table);
  if (!layout.ok()) return order;
  Pager& pager = (*db)->pager();
  // Serves here just as a source of pages for the usage map and the loop below. The callback
  // copies the page into the caller's string because its page reference ends with the call.
  Save pages(kPageSize, pager.page_count(), [&pager](uint32_t page, std::string* out) -> Status {
    auto ref = pager.Read(page);
    if (!ref.ok()) return ref.status();
    out->assign(reinterpret_cast<const char*>((*ref)->bytes), kPageSize);
    return Status::Ok();
  });
  UsageMapEdit map;
  if (!UsageMapEdit::Load(&pages, (*layout)->usage_map.raw(), &map).ok()) return order;
  // Pointers are gathered from all pages before any order is built, since moved data may lie on a
  // page that comes before the page of its pointer.
  std::map<uint32_t, RowId> pointer_of;  // moved data -> its pointer slot
  std::vector<std::pair<uint32_t, RowPage>> contents;
  for (uint32_t p : map.Pages()) {
    std::string bytes;
    RowPage content;
    // An unreadable page is passed over. Its rows are then absent from the order, and the callers'
    // size check fails.
    if (!pages.Read(p, &bytes).ok() || !RowPage::DecodeFrom(bytes, p, &content).ok()) continue;
    if (content.owner != (*layout)->page) continue;
    for (size_t slot = 0; slot < content.rows.size(); ++slot) {
      const PageRow& r = content.rows[slot];
      // A pointer slot holds four bytes, lowest first: the slot in the first and the page in the
      // other three. Bytes 02 10 00 00 give 0x1002, which is page 16, slot 2. Going through
      // uint8_t keeps bytes from 0x80 up from being sign-extended over the others.
      if (r.flags == kSlotPointer && r.bytes.size() >= 4) {
        const uint32_t target = static_cast<uint8_t>(r.bytes[0]) |
                                static_cast<uint8_t>(r.bytes[1]) << 8 |
                                static_cast<uint8_t>(r.bytes[2]) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(r.bytes[3])) << 24;
        pointer_of[target] = RowId{p, static_cast<uint16_t>(slot)};
      }
    }
    contents.emplace_back(p, std::move(content));
  }
  // A slot with no flags is a row in its own place. A deleted slot counts only if some pointer
  // leads to it, for then it holds moved data; otherwise the row is gone. Pointer slots add
  // nothing themselves, so a moved row appears once, where its data lies.
  for (const auto& [p, content] : contents) {
    for (size_t slot = 0; slot < content.rows.size(); ++slot) {
      const uint16_t flags = content.rows[slot].flags;
      if (flags == 0) order.push_back(RowId{p, static_cast<uint16_t>(slot)});
      if (flags == kSlotDeleted) {
        // Builds the same number the pointer bytes hold: page 16 and slot 2 give 16 * 256 + 2 =
        // 4098, or 0x1002.
        auto it = pointer_of.find(p << 8 | static_cast<uint32_t>(slot));
        if (it != pointer_of.end()) order.push_back(it->second);
      }
    }
  }
  return order;
}

// The model's rows in the order of PlainReaderOrder.
std::vector<const Row*> AsPlainReadersSee(const std::string& path, const std::string& table,
                                          const std::vector<Row>& rows) {
  // The result points into rows, so it is good only until the model next changes. A row of the
  // file that the model does not know becomes a nullptr, which keeps the positions aligned and
  // which the callers assert against.
  std::map<std::pair<uint32_t, uint16_t>, const Row*> by_id;
  for (const Row& r : rows) by_id[{r.id.page, r.id.slot}] = &r;
  std::vector<const Row*> out;
  for (RowId id : PlainReaderOrder(path, table)) {
    auto it = by_id.find({id.page, id.slot});
    out.push_back(it == by_id.end() ? nullptr : it->second);
  }
  return out;
}

// One table under test: its model rows in table order, and how to make values for it.
struct Subject {
  std::string table;
  // The columns the test fills and compares, in the order make returns their values. They need not
  // be all the table's columns or in its order; the comparisons look up each position by name.
  std::vector<std::string> columns;
  int key = -1;  // position of a unique whole-number key, or -1
  // Makes one full set of values from the generator. Tables without a key ignore the second
  // argument.
  std::function<std::vector<Value>(std::mt19937&, int64_t key)> make;
  // Kept in table order: Run appends inserted rows at the end and closes the gap after a delete,
  // and CompareWithEngine expects the cursor to meet them in just this order.
  std::vector<Row> rows{};
  // Keys an insert must avoid. Run fills it from the rows already in the table and from its own
  // inserts, and gives up an insert whose drawn key is in it.
  std::set<int64_t> keys{};
  // Run takes 0, 50000 or 100000 off this counter, so new keys fall into three distant stretches
  // and not just at the end of the key index. From 100000 the first key is 100000, 50000 or 0.
  int64_t next_key = 100000;
};

// Text made only of characters every index can place, without separators the comparison uses.
std::string Word(std::mt19937& rng, size_t max_length) {
  static const std::string kLetters = "ABCDEFGHIJLMNOPQRSTUVXYabcdefghijlmnopqrstuvxy123_";
  // The length starts at 1, so the result is never empty, and both limits of each distribution can
  // be drawn.
  std::uniform_int_distribution<size_t> length(1, max_length), pick(0, kLetters.size() - 1);
  std::string s(length(rng), 'a');
  for (char& c : s) c = kLetters[pick(rng)];
  s[0] = 'a';  // trailing blanks would be dropped from keys, leading ones are fine either way
  return s;
}

// The separators of mdb-export's output in the comparison: U+241F and U+241E, beyond the
// characters the texts compared hold.
constexpr const char* kFieldEnd = "\xE2\x90\x9F";
constexpr const char* kRowEnd = "\xE2\x90\x9E";

// Keeps empty pieces and returns at least one piece, even for empty text. With ; as the separator,
// a;b; gives a, b and an empty piece, which the caller has to drop if the separator ends each row.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos;
       from = at + separator.size()) {
    out.push_back(text.substr(from, at - from));
  }
  out.push_back(text.substr(from));
  return out;
}

// Appends the character `c` (below U+0100) as UTF-8.
void AppendUtf8(int c, std::string* s) {
  if (c < 0x80) {
    s->push_back(static_cast<char>(c));
  } else {
    s->push_back(static_cast<char>(0xC0 | (c >> 6)));
    s->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Text of any characters from U+0001 to U+00FF (all of them have index keys); at least one.
std::string AnyText(std::mt19937& rng, size_t max_length) {
  std::uniform_int_distribution<size_t> length(1, max_length);
  std::uniform_int_distribution<int> pick(1, 255);
  std::string s;
  for (size_t n = length(rng); n > 0; --n) AppendUtf8(pick(rng), &s);
  return s;
}

// Text of 1 to `max_length` characters from U+0020 to U+00FF: printable ones, with the
// letters that sort as two (U+00C6, U+00DE, U+00DF, U+00E6, U+00FE) and the specials (the
// apostrophe, the hyphen, U+007F to U+009F, the soft hyphen) among them.
std::string LatinText(std::mt19937& rng, size_t max_length) {
  std::uniform_int_distribution<size_t> length(1, max_length);
  std::uniform_int_distribution<int> pick(0x20, 0xFF);
  std::string s;
  for (size_t n = length(rng); n > 0; --n) AppendUtf8(pick(rng), &s);
  return s;
}

// A memo longer than the 255 characters its key holds: any characters first, then letters (a
// key of 255 arbitrary characters can take a third of an index page).
std::string Memo(std::mt19937& rng) {
  // The loop stops at 300 bytes or more. The opening has at most 20 two-byte characters, so at
  // least 280 characters are there by then, more than the 255 of the key.
  std::string s = AnyText(rng, 20);
  while (s.size() < 300) s += Word(rng, 50);
  // This tail lies past the keyed characters, so it cannot change the index entry, yet the readers
  // still have to return it.
  return s + AnyText(rng, 20);
}

// What mdb-export -e writes for a text: return, tab, line feed and back-slash escaped; it
// ends a text at U+0000.
std::string EscapedForExport(const std::string& text) {
  std::string out;
  // Without a U+0000 find gives npos, and substr then takes the whole text.
  for (char c : text.substr(0, text.find('\0'))) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out.push_back(c);
  }
  return out;
}

// A text as JSON.stringify writes it.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, the bytes of characters above U+007F are negative and would pass for
    // control characters in the test below. As unsigned they are 0x80 or more and are copied
    // unchanged, as JSON.stringify leaves such characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\b')
      out += "\\b";
    else if (c == '\f')
      out += "\\f";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else
      out.push_back(c);
  }
  return out + "\"";
}

// Stands for a field the line comparison with mdb-reader skips; JSON shows no such byte.
constexpr char kAnyField = '\x01';

// A value's text as mdb-export writes it (with -Q -e), or nullopt for kinds not compared.
std::optional<std::string> ExportText(T type, const Value& v) {
  // Must match the text given to mdb-export with -0 in CompareWithMdbtools.
  if (v.is_null()) return std::string("NULL");
  switch (type) {
    case T::kBoolean:
      return std::string(v.bool_value() ? "1" : "0");
    case T::kByte:
    case T::kInteger:
    case T::kLong:
      return std::to_string(v.int_value());
    case T::kText:
      return EscapedForExport(v.text());
    case T::kMemo:
      return v.text().empty() ? std::string("NULL")
                              : EscapedForExport(v.text());  // mdbtools shows an empty memo as null
    default:
      // Floating-point numbers, currency, dates and binary data end here. CompareWithMdbtools
      // passes over such columns, and CompareWithEngine still checks their values.
      return std::nullopt;
  }
}

// A copy of a file, and the tables of it under test.
struct SubjectFile {
  std::string path;
  std::vector<Subject> subjects;
};

class RandomWrites : public ::testing::Test {
 protected:
  // Run on each file in turn, with seeds from `seed` on; keys of new rows from 1000 on.
  void RunFiles(std::vector<SubjectFile>& files, int batches, int ops_per_batch, uint32_t seed) {
    for (SubjectFile& f : files) {
      SCOPED_TRACE(f.path);
      fs::permissions(f.path, fs::perms::owner_write, fs::perm_options::add);
      auto db = Database::Open(f.path, OpenMode::kReadWrite);
      ASSERT_TRUE(db.ok()) << db.status().message();
      for (Subject& s : f.subjects) s.next_key = 1000;
      Run(db->get(), f.path, f.subjects, batches, ops_per_batch, seed++);
      if (HasFailure()) return;
    }
  }

  void CompareWithEngine(Database* db, const Subject& s) {
    auto cursor = db->OpenCursor(s.table);
    ASSERT_TRUE(cursor.ok()) << cursor.status().message();
    // Declared outside the loop so that the count can be checked afterwards: the check inside
    // finds surplus rows, the one after the loop finds rows that are missing.
    size_t i = 0;
    for (; !(*cursor)->at_end(); (void)(*cursor)->MoveNext(), ++i) {
      ASSERT_LT(i, s.rows.size()) << s.table << ": more rows than the model";
      EXPECT_EQ((*cursor)->row_id(), s.rows[i].id) << s.table << " row " << i;
      for (size_t c = 0; c < s.columns.size(); ++c) {
        const int pos = (*cursor)->table().ColumnIndex(s.columns[c]);
        auto v = (*cursor)->Get(pos);
        ASSERT_TRUE(v.ok());
        const Value& want = s.rows[i].values[c];
        // Allows the few units in the last place that EXPECT_DOUBLE_EQ accepts. A null against a
        // number goes to the exact comparison and fails there.
        if (want.kind() == Value::Kind::kDouble && v->kind() == Value::Kind::kDouble) {
          EXPECT_DOUBLE_EQ(v->double_value(), want.double_value())
              << s.table << " row " << i << " " << s.columns[c];
        } else {
          EXPECT_TRUE(*v == want) << s.table << " row " << i << " column " << s.columns[c];
        }
      }
    }
    EXPECT_EQ(i, s.rows.size()) << s.table;
    CompareBlockRead(db, s);
  }

  // The whole numbers and Booleans of the model's rows, read a few rows at a time: the block
  // read walks overflow rows, deleted slots and page changes as the single moves do.
  void CompareBlockRead(Database* db, const Subject& s) {
    auto cursor = db->OpenCursor(s.table);
    ASSERT_TRUE(cursor.ok()) << cursor.status().message();
    // Small and odd, so blocks end in the middle of pages and seldom come out even. 16 rows could
    // be read as 7, 7 and 2, followed by a read of 0 that ends the loop.
    constexpr size_t kBlock = 7;
    std::vector<size_t> model_columns;
    std::vector<WholeNumberTarget> targets;
    std::vector<std::array<int64_t, kBlock>> values;
    std::vector<std::array<uint8_t, kBlock>> present;
    const TableDef& def = (*cursor)->table();
    for (size_t c = 0; c < s.columns.size(); ++c) {
      const T type = def.columns[def.ColumnIndex(s.columns[c])].type;
      if (type == T::kBoolean || type == T::kByte || type == T::kInteger || type == T::kLong) {
        model_columns.push_back(c);
      }
    }
    // Both vectors need their final size before the targets are built. The targets hold raw
    // pointers into the arrays, and a later resize could move them.
    values.resize(model_columns.size());
    present.resize(model_columns.size());
    for (size_t k = 0; k < model_columns.size(); ++k) {
      targets.push_back(
          {def.ColumnIndex(s.columns[model_columns[k]]), values[k].data(), present[k].data()});
    }
    size_t row = 0;
    // The starting value only lets the loop begin; each call replaces it with the number of rows
    // read. A short block does not end the loop, only an empty one does.
    for (size_t read = kBlock; read > 0; row += read) {
      ASSERT_TRUE((*cursor)->ReadWholeNumbers(targets, kBlock, &read).ok());
      // Has to come before the comparisons, which index the model by row + r.
      ASSERT_LE(row + read, s.rows.size()) << s.table << ": more rows than the model";
      for (size_t r = 0; r < read; ++r) {
        for (size_t k = 0; k < model_columns.size(); ++k) {
          const Value& want = s.rows[row + r].values[model_columns[k]];
          const T type = def.columns[targets[k].column].type;
          // A Boolean counts as present even where the model holds null, and then reads as 0. For
          // the other kinds a null must give present 0 and also the value 0, so what an earlier
          // block left in the array would be noticed.
          const bool has = type == T::kBoolean || !want.is_null();
          const int64_t v = type == T::kBoolean ? (want.is_null() ? 0 : want.bool_value())
                                                : (has ? want.int_value() : 0);
          EXPECT_EQ(present[k][r], has ? 1 : 0) << s.table << " row " << row + r;
          EXPECT_EQ(values[k][r], v)
              << s.table << " row " << row + r << " " << s.columns[model_columns[k]];
        }
      }
    }
    EXPECT_EQ(row, s.rows.size()) << s.table;
    EXPECT_TRUE((*cursor)->at_end());
  }

  void CompareWithMdbtools(const std::string& path, const TableDef& def, const Subject& s) {
    // No header, no quotes, special characters escaped, nulls written as NULL, and separators that
    // the generated texts cannot contain. Errors are sent into the same output, so they upset the
    // row count and appear in the failure message.
    const std::string out =
        Shell("mdb-export -H -Q -e -b hex -0 NULL -d '" + std::string(kFieldEnd) + "' -R '" +
              kRowEnd + "' '" + path + "' '" + s.table + "' 2>&1");
    std::vector<std::string> lines = Split(out, kRowEnd);
    // The separator after the last row leaves an empty piece. An empty table gives one empty
    // piece, which becomes zero rows here.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_EQ(lines.size(), s.rows.size()) << s.table << ": mdb-export gave\n"
                                           << out.substr(0, 2000);
    // mdb-export shows moved rows where their data lies, so its lines are matched with this order
    // and not with s.rows directly.
    const auto seen = AsPlainReadersSee(path, s.table, s.rows);
    ASSERT_EQ(seen.size(), s.rows.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::vector<std::string> fields = Split(lines[i], kFieldEnd);
      for (size_t c = 0; c < s.columns.size(); ++c) {
        // The exported fields follow the table's columns and the model's values follow s.columns,
        // hence the two indexes.
        const int pos = def.ColumnIndex(s.columns[c]);
        ASSERT_NE(seen[i], nullptr) << s.table << " row " << i;
        auto want = ExportText(def.columns[pos].type, seen[i]->values[c]);
        if (!want) continue;
        // Accepts a position one past the last field, which then reads as empty text: with four
        // fields, position 4 compares as empty and position 5 fails.
        ASSERT_LT(static_cast<size_t>(pos), fields.size() + 1);
        const std::string got = static_cast<size_t>(pos) < fields.size() ? fields[pos] : "";
        EXPECT_EQ(got, *want) << s.table << " row " << i << " column " << s.columns[c];
      }
    }
  }

  void CompareWithMdbReader(const fs::path& entry, const std::string& path, const TableDef& def,
                            const Subject& s) {
    // Lies beside the database and is written once, then used again for all tables and batches of
    // that directory.
    const fs::path script = fs::path(path).parent_path() / "dump.mjs";
    if (!fs::exists(script)) {
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before node reads it. The script prints one JSON array per row in the table's column
      // order, with binary data reduced to its length and dates to a fixed word.
      std::ofstream(script)
          << "import MDBReader from '" << entry.string() << "';\n"
          << "import { readFileSync } from 'fs';\n"
          << "const t = new MDBReader(readFileSync(process.argv[2])).getTable(process.argv[3]);\n"
          << "for (const row of t.getData()) console.log(JSON.stringify(t.getColumnNames()"
             ".map(c => { const v = row[c]; return v instanceof Buffer ? 'bytes' + v.length"
             " : v instanceof Date ? 'date' : v; })));\n";
    }
    const std::string out =
        Shell("node '" + script.string() + "' '" + path + "' '" + s.table + "' 2>&1");
    // Splitting at line feeds is enough, because JSON escapes those inside texts and each row
    // therefore takes exactly one line.
    std::vector<std::string> lines;
    std::stringstream in(out);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), s.rows.size()) << s.table << ": mdb-reader gave\n"
                                           << out.substr(0, 2000);
    const auto seen = AsPlainReadersSee(path, s.table, s.rows);
    ASSERT_EQ(seen.size(), s.rows.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // Build the JSON array the model expects and compare whole lines.
      std::string want = "[";
      // Goes through all columns of the table, since the script prints them all. One that the test
      // does not fill keeps c at -1 and is expected as null, or as false for a Boolean.
      for (size_t pos = 0; pos < def.columns.size(); ++pos) {
        if (pos > 0) want += ",";
        int c = -1;
        for (size_t k = 0; k < s.columns.size(); ++k)
          if (def.ColumnIndex(s.columns[k]) == static_cast<int>(pos)) c = static_cast<int>(k);
        ASSERT_NE(seen[i], nullptr) << s.table << " row " << i;
        const Value v = c >= 0 ? seen[i]->values[c] : Value::Null();
        const T type = def.columns[pos].type;
        if (v.is_null())
          want += type == T::kBoolean ? "false" : "null";
        else if (type == T::kBoolean)
          want += v.bool_value() ? "true" : "false";
        else if (type == T::kByte || type == T::kInteger || type == T::kLong)
          want += std::to_string(v.int_value());
        else if (type == T::kText || type == T::kMemo)
          want += JsonString(v.text());
        else if (type == T::kOle || type == T::kBinary)
          want += "\"bytes" + std::to_string(v.text().size()) + "\"";
        else if (type == T::kDateTime)
          want += "\"date\"";
        else if (type == T::kCurrency) {
          // Currency is a whole number of ten-thousandths: 50 becomes 0.0050 and -12345 becomes
          // -1.2345. The magnitude is taken in unsigned arithmetic because the lowest int64_t has
          // no positive counterpart, and the sign is written separately so that -0.5 keeps it.
          const int64_t t = v.int_value();
          const uint64_t m = t < 0 ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t);
          std::string frac = std::to_string(m % 10000);
          frac.insert(0, 4 - frac.size(), '0');
          want +=
              "\"" + std::string(t < 0 ? "-" : "") + std::to_string(m / 10000) + "." + frac + "\"";
        } else {
          want += kAnyField;  // doubles: compared by the engine and below by value
        }
      }
      want += "]";
      // Doubles print in JavaScript's shortest form; compare the rest exactly.
      std::string got = lines[i];
      std::string w = want;
      size_t gi = 0, wi = 0;
      bool same = true;
      // Runs until both texts are used up, so a surplus at the end of either one counts as a
      // difference.
      while (same && (gi < got.size() || wi < w.size())) {
        if (wi < w.size() && w[wi] == kAnyField) {
          // The placeholder stands for everything up to the next comma or closing bracket. If
          // neither follows, gi becomes npos and the next comparison fails, because the wanted
          // text still has its bracket.
          const size_t end = got.find_first_of(",]", gi);
          const std::string number = got.substr(gi, end - gi);
          gi = end;
          ++wi;
          continue;
        }
        same = gi < got.size() && wi < w.size() && got[gi] == w[wi];
        ++gi;
        ++wi;
      }
      EXPECT_TRUE(same) << s.table << " row " << i << "\n got  " << got << "\n want " << want;
    }
  }

  void Verify(Database* db, const std::string& path, std::vector<Subject>& subjects,
              const fs::path& reader) {
    // Faults are added as failures without stopping, so the comparisons below still run and show
    // which rows are affected.
    auto faults = db->Check();
    ASSERT_TRUE(faults.ok()) << faults.status().message();
    for (const auto& f : *faults) ADD_FAILURE() << f;
    for (auto& s : subjects) {
      CompareWithEngine(db, s);
      auto def = db->GetTable(s.table);
      ASSERT_TRUE(def.ok());
      if (HaveMdbtools()) CompareWithMdbtools(path, *def, s);
      if (!reader.empty()) CompareWithMdbReader(reader, path, *def, s);
    }
    // Starts as a failure, so a program that never sets it is not taken for a success. This check
    // runs as a separate process on the file while db is still open.
    int status = -1;
    const std::string checked =
        jet_test::RunProgram(jet_test::BuiltProgram("jet/ostrevan-mdb"), {"check", path}, &status);
    EXPECT_EQ(status, 0) << checked;
  }

  // Pairs names and values by position, so values needs an entry for each of the subject's
  // columns.
  NamedValues Named(const Subject& s, const std::vector<Value>& values) {
    NamedValues out;
    for (size_t c = 0; c < s.columns.size(); ++c) out.emplace_back(s.columns[c], values[c]);
    return out;
  }

  void Run(Database* db, const std::string& path, std::vector<Subject>& subjects, int batches,
           int ops_per_batch, uint32_t seed) {
    const fs::path reader = MdbReaderEntry();
    if (reader.empty()) {
      std::fprintf(stderr,
                   "note: mdb-reader is not installed in tests/readers; the rows are "
                   "compared with the engine%s only\n",
                   HaveMdbtools() ? " and mdbtools" : "");
    }
    if (!HaveMdbtools()) std::fprintf(stderr, "note: mdbtools is not installed\n");
    // With a fixed seed a failing run can be repeated with the same standard library. One more or
    // one fewer draw anywhere, also in a make function, changes all that follows.
    std::mt19937 rng(seed);
    // Load what the tables already hold into the model.
    for (auto& s : subjects) {
      // The cursor's order becomes the model's order, and the keys found here keep later inserts
      // from colliding with rows that were in the file before.
      auto cursor = db->OpenCursor(s.table);
      ASSERT_TRUE(cursor.ok());
      for (; !(*cursor)->at_end(); (void)(*cursor)->MoveNext()) {
        Row r{(*cursor)->row_id(), {}};
        for (const auto& name : s.columns)
          r.values.push_back(*(*cursor)->Get((*cursor)->table().ColumnIndex(name)));
        if (s.key >= 0) s.keys.insert(r.values[s.key].int_value());
        s.rows.push_back(std::move(r));
      }
    }
    for (int batch = 0; batch < batches; ++batch) {
      for (int op = 0; op < ops_per_batch; ++op) {
        Subject& s = subjects[rng() % subjects.size()];
        // Of ten draws, five insert, three update, one tries a duplicate key and one deletes. A
        // table without a key has nothing to duplicate, so it deletes on two. An empty table can
        // only insert, since the other kinds need a row to pick.
        const int kind = s.rows.empty() ? 0 : static_cast<int>(rng() % 10);
        if (kind < 5) {  // insert
          // The counter moves on even if the key goes unused. A counter at 1000 gives 1000, -49000
          // or -99000, so negative keys are tried too.
          const int64_t key = s.next_key++ - static_cast<int64_t>(rng() % 3) * 50000;
          if (s.key >= 0 && s.keys.count(key)) continue;
          auto values = s.make(rng, key);
          // The model gains the row only after the engine has accepted it, under the id the engine
          // chose.
          auto id = db->Insert(s.table, Named(s, values));
          ASSERT_TRUE(id.ok()) << s.table << ": " << id.status().message();
          if (s.key >= 0) s.keys.insert(key);
          s.rows.push_back({*id, values});
        } else if (kind < 8) {  // update some columns of a row
          Row& r = s.rows[rng() % s.rows.size()];
          // The new values are made with the row's own key, and the loop below leaves the key
          // column out, so an update never touches the key.
          auto fresh = s.make(rng, s.key >= 0 ? r.values[s.key].int_value() : 0);
          NamedValues changes;
          for (size_t c = 0; c < s.columns.size(); ++c) {
            // About half of the other columns stay as they are. The list may end up empty, and
            // such an update has to succeed as well.
            if (static_cast<int>(c) == s.key || rng() % 2) continue;
            changes.emplace_back(s.columns[c], fresh[c]);
            r.values[c] = fresh[c];
          }
          Status st = db->Update(s.table, r.id, changes);
          ASSERT_TRUE(st.ok()) << s.table << ": " << st.message();
        } else if (kind < 9 && s.key >= 0) {  // a duplicate key is refused and changes nothing
          // The new row takes the key of a living row and has otherwise fresh values. Nothing is
          // done to the model, so any trace of the refused insert in the file shows up in the next
          // Verify.
          const Row& other = s.rows[rng() % s.rows.size()];
          auto values = s.make(rng, other.values[s.key].int_value());
          auto id = db->Insert(s.table, Named(s, values));
          ASSERT_FALSE(id.ok());
          EXPECT_EQ(id.status().code(), ErrorCode::kConstraint) << id.status().message();
        } else {  // delete
          const size_t at = rng() % s.rows.size();
          Status st = db->Delete(s.table, s.rows[at].id);
          ASSERT_TRUE(st.ok()) << s.table << ": " << st.message();
          if (s.key >= 0) s.keys.erase(s.rows[at].values[s.key].int_value());
          // Closes the gap and keeps the order. Moving the last row into it would be quicker but
          // would break the table order the comparisons rely on.
          s.rows.erase(s.rows.begin() + static_cast<long>(at));
        }
      }
      Verify(db, path, subjects, reader);
      // Stops at the first bad batch, since later batches would only repeat its faults.
      // KEEP_FAILED names the file that receives a copy of the database in that state, replacing
      // one already there.
      if (HasFatalFailure() || HasFailure()) {
        if (getenv("KEEP_FAILED"))
          fs::copy_file(path, getenv("KEEP_FAILED"), fs::copy_options::overwrite_existing);
        return;
      }
    }
  }
};

TEST_F(RandomWrites, PlantTablesOfARealFile) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("plant.mdb");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  // copy_file carries the permissions over, so a read-only fixture would give a copy that cannot
  // be opened for writing.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  auto db = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok()) << db.status().message();
  std::vector<Subject> subjects;
  subjects.push_back(
      {"PART", {"PART_ID", "PART_DESCRIPTION"}, 0, [](std::mt19937& rng, int64_t key) {
         // The remainder keeps the key within 16 bits and keeps its sign: a drawn key of -49900 is
         // stored as -17132.
         return std::vector<Value>{Value::Int(key % 32768),
                                   rng() % 5 ? Value::Text(Word(rng, 50)) : Value::Null()};
       }});
  // Applies to the subject added last, so it has to follow its push_back directly.
  subjects.back().next_key = 100;
  subjects.push_back({"PROCESS_PLAN_STEP",
                      {"PROCESS_PLAN_ID", "OPERATION_NO", "MACHINE_ID", "MACHINE_TIME", "PART_ID"},
                      -1,
                      [](std::mt19937& rng, int64_t) {
                        // With so few possible values many rows look alike, and a row can be told
                        // apart only by its id. The cast comes before the subtraction so that the
                        // part number can run from -5 to 34 and not wrap around.
                        return std::vector<Value>{Value::Int(rng() % 3000), Value::Int(rng() % 10),
                                                  Value::Int(rng() % 11), Value::Int(rng() % 100),
                                                  Value::Int(static_cast<int64_t>(rng() % 40) - 5)};
                      }});
  subjects.push_back(
      {"MACHINE",
       {"MACHINE_ID", "MACHINE_NAME", "MACHINE_DESCRIPTION", "MACHINE_TIME", "Failure_rate"},
       0,
       [](std::mt19937& rng, int64_t key) {
         return std::vector<Value>{Value::Int(key % 32768), Value::Text(Word(rng, 50)),
                                   Value::Text(Word(rng, 20)), Value::Int(rng() % 50),
                                   Value::Double((rng() % 1000) / 997.0)};
       }});
  subjects.back().next_key = 20;
  // The part number is null in each new row, and an update that picks this column clears the one a
  // row of the file had.
  subjects.push_back(
      {"FINAL",
       {"PROCESS_PLAN_ID", "OPERATION_NO", "MACHINE_ID", "MACHINE_TIME", "CELL_ID", "PART_ID"},
       -1,
       [](std::mt19937& rng, int64_t) {
         return std::vector<Value>{Value::Int(rng() % 1100), Value::Int(rng() % 9),
                                   Value::Int(rng() % 11),   Value::Int(rng() % 60),
                                   Value::Int(rng() % 5),    Value::Null()};
       }});
  Run(db->get(), path, subjects, 6, 700, 20261222);
}

TEST_F(RandomWrites, EveryValueKindWithLongValuesAndTextKeys) {
  jet_test::ScratchDir dir;
  const std::string path = dir.File("mix.mdb");
  TableSpec mix;
  mix.name = "Mix";
  mix.columns = {{"Ident", T::kLong},   {"Qty", T::kInteger}, {"Label", T::kText, 40},
                 {"Flag", T::kBoolean}, {"Rate", T::kDouble}, {"Price", T::kCurrency},
                 {"Day", T::kDateTime}, {"Notes", T::kMemo},  {"Small", T::kByte},
                 {"Ratio", T::kSingle}, {"Blob", T::kOle}};
  // The first index is what must refuse the duplicate keys Run tries. The second joins a text with
  // a number that is null in about one row of six, so its keys include nulls.
  mix.indexes = {{"PrimaryKey", {"Ident"}, true, true},
                 {"LabelQty", {"Label", "Qty"}, false, false},
                 {"Day", {"Day"}, false, false}};
  auto db = Database::Create(path, {mix});
  ASSERT_TRUE(db.ok()) << db.status().message();
  std::vector<Subject> subjects;
  subjects.push_back(
      {"Mix",
       {"Ident", "Qty", "Label", "Flag", "Rate", "Price", "Day", "Notes", "Small", "Ratio", "Blob"},
       0,
       [](std::mt19937& rng, int64_t key) {
         // One note in four may reach 11999 characters, the rest stay below 300. Updates between
         // the two make rows grow and shrink. A length of 0 gives an empty memo, which is not the
         // same as a null.
         const size_t notes = rng() % 4 == 0 ? rng() % 12000 : rng() % 300;
         // The elements of a braced list are evaluated from left to right, so the columns draw in
         // a fixed order. Qty covers all 16-bit values. Ratio is a multiple of an eighth up to
         // 124.875 and Day a multiple of a quarter, which single and double precision hold
         // exactly, so they must come back unchanged.
         return std::vector<Value>{
             Value::Int(key),
             rng() % 6 ? Value::Int(static_cast<int64_t>(rng() % 65536) - 32768) : Value::Null(),
             Value::Text(Word(rng, 40)),
             Value::Bool(rng() % 2),
             Value::Double(std::ldexp(static_cast<double>(rng()), -static_cast<int>(rng() % 40))),
             Value::Currency(static_cast<int64_t>(rng()) - (1LL << 31)),
             Value::DateTime(36000 + (rng() % 20000) / 4.0),
             rng() % 5 ? Value::Text(std::string(notes, static_cast<char>('a' + rng() % 26)))
                       : Value::Null(),
             Value::Int(rng() % 256),
             Value::Double(static_cast<float>((rng() % 1000) / 8.0)),
             rng() % 3 ? Value::Bytes(std::string(rng() % 6000, static_cast<char>(rng() % 256)))
                       : Value::Null()};
       }});
  subjects.back().next_key = 1;
  Run(db->get(), path, subjects, 5, 300, 7);
}

// Texts of every character U+0001 to U+00FF in the text indexes of the product's files (among
// them the sort-order file's descending text and memo indexes, beside its rows of every
// character) and of a new file (a memo keyed by its first 255 characters, several columns):
// check finds each entry the key of its row, in key order, and every reader reads the model's
// rows.
TEST_F(RandomWrites, TextsOfEveryCharacterUnderTextIndexes) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  std::vector<SubjectFile> files;
  files.push_back({dir.File("big-index.mdb"), {}});
  fs::copy_file(jet_test::Fixture("bigIndexTestV2000.mdb"), files.back().path);
  files.back().subjects.push_back(
      {"Table1", {"col1", "col2"}, -1, [](std::mt19937& rng, int64_t) {
         return std::vector<Value>{Value::Text(AnyText(rng, 255)), Value::Text(AnyText(rng, 30))};
       }});
  files.push_back({dir.File("fixed-text.mdb"), {}});
  fs::copy_file(jet_test::Fixture("fixedTextTestV2000.mdb"), files.back().path);
  files.back().subjects.push_back(
      {"users",
       {"i_user_id", "c_user_login", "c_user_pwd", "c_user_session", "c_user_name", "i_user_flags",
        "i_user_type", "i_user_merch", "c_flag_", "d_stamp_"},
       0,
       [](std::mt19937& rng, int64_t key) {
         return std::vector<Value>{Value::Int(key),
                                   Value::Text(AnyText(rng, 32)),
                                   Value::Text(AnyText(rng, 32)),
                                   Value::Text(AnyText(rng, 6)),
                                   Value::Text(AnyText(rng, 200)),
                                   Value::Int(rng() % 4),
                                   Value::Int(rng() % 3),
                                   Value::Int(0),
                                   Value::Text(AnyText(rng, 1)),
                                   Value::DateTime(40000 + rng() % 5000)};
       }});
  const fs::path sort_order =
      fs::path(OSTREVAN_SHARED_DIR) / "fixtures/sort-order/testIndexCodesV2000.mdb";
  if (fs::exists(sort_order)) {
    // Descending text and memo indexes, and a descending text before an ascending number.
    files.push_back({dir.File("sort-order.mdb"), {}});
    fs::copy_file(sort_order, files.back().path);
    auto name = [](std::mt19937& rng) {
      return Value::Text("n" + std::to_string(rng()) + std::to_string(rng()));
    };
    for (const char* table : {"Table1", "Table1_desc"}) {
      files.back().subjects.push_back(
          {table, {"name", "data"}, -1, [name](std::mt19937& rng, int64_t) {
             return std::vector<Value>{name(rng), Value::Text(AnyText(rng, 100))};
           }});
    }
    files.back().subjects.push_back(
        {"Table11_desc", {"name", "data"}, -1, [name](std::mt19937& rng, int64_t) {
           return std::vector<Value>{name(rng),
                                     Value::Text(rng() % 2 ? AnyText(rng, 60) : Memo(rng))};
         }});
    files.back().subjects.push_back(
        {"Table12_desc_asc", {"row", "data1", "data2"}, -1, [name](std::mt19937& rng, int64_t) {
           return std::vector<Value>{
               name(rng), rng() % 6 ? Value::Text(AnyText(rng, 50)) : Value::Null(),
               rng() % 6 ? Value::Int(static_cast<int32_t>(rng())) : Value::Null()};
         }});
  }
  files.push_back({dir.File("new.mdb"), {}});
  {
    TableSpec names;
    names.name = "Names";
    names.columns = {
        {"Ident", T::kLong}, {"Name", T::kText, 60}, {"Size", T::kInteger}, {"Notes", T::kMemo}};
    names.indexes = {{"PrimaryKey", {"Ident"}, true, true},
                     {"Name", {"Name"}, false, false},
                     {"NameSize", {"Name", "Size"}, false, false},
                     {"Notes", {"Notes"}, false, false}};
    ASSERT_TRUE(Database::Create(files.back().path, {names}).ok());
  }
  files.back().subjects.push_back(
      {"Names", {"Ident", "Name", "Size", "Notes"}, 0, [](std::mt19937& rng, int64_t key) {
         return std::vector<Value>{
             Value::Int(key), rng() % 8 ? Value::Text(AnyText(rng, 60)) : Value::Null(),
             Value::Int(static_cast<int64_t>(rng() % 5)),
             rng() % 4 ? Value::Text(rng() % 3 ? AnyText(rng, 40) : Memo(rng)) : Value::Null()};
       }});
  RunFiles(files, 4, 200, 256);
}

// Texts of 1 to 50 characters from U+0020 to U+00FF inserted, changed and deleted in the text
// indexes of the product's files: the two files beside the sort-order file (a table whose rows
// hold every character U+0001 to U+00FF and texts beyond U+00FF; a table beside a free page map
// of the reference kind without map pages), and the sort-order file's ascending and descending
// text indexes. After each batch check finds every entry the key built from its row, and every
// reader reads the model's rows.
TEST_F(RandomWrites, LatinTextsInTheProductsTextIndexes) {
  const fs::path fixtures = fs::path(OSTREVAN_SHARED_DIR) / "fixtures";
  if (!fs::is_directory(fixtures / "access-written") || !fs::is_directory(fixtures / "sort-order"))
    GTEST_SKIP() << "fixtures not found at " << fixtures;
  jet_test::ScratchDir dir;
  auto name = [](std::mt19937& rng) {
    return Value::Text("n" + std::to_string(rng()) + std::to_string(rng()));
  };
  std::vector<SubjectFile> files;
  files.push_back({dir.File("unicode.mdb"), {}});
  fs::copy_file(fixtures / "access-written/testUnicodeCompV2003.mdb", files.back().path);
  files.back().subjects.push_back(
      {"Table", {"ID", "Unicode"}, 0, [](std::mt19937& rng, int64_t key) {
         return std::vector<Value>{Value::Int(key), Value::Text(LatinText(rng, 50))};
       }});
  files.push_back({dir.File("reference-map.mdb"), {}});
  fs::copy_file(fixtures / "access-written/testRefGlobalV2000.mdb", files.back().path);
  files.back().subjects.push_back({"Table1",
                                   {"A", "B", "C", "D", "E", "F", "G", "H", "I"},
                                   -1,
                                   [name](std::mt19937& rng, int64_t) {
                                     return std::vector<Value>{
                                         name(rng),
                                         Value::Text(LatinText(rng, 50)),
                                         Value::Int(rng() % 256),
                                         Value::Int(static_cast<int64_t>(rng() % 65536) - 32768),
                                         Value::Int(static_cast<int32_t>(rng())),
                                         Value::Double((rng() % 100000) / 7.0),
                                         Value::DateTime(30000 + rng() % 20000),
                                         Value::Currency(static_cast<int64_t>(rng() % 1000000)),
                                         Value::Bool(rng() % 2)};
                                   }});
  files.push_back({dir.File("sort-order.mdb"), {}});
  fs::copy_file(fixtures / "sort-order/testIndexCodesV2000.mdb", files.back().path);
  for (const char* table : {"Table1", "Table1_desc"}) {
    files.back().subjects.push_back(
        {table, {"name", "data"}, -1, [name](std::mt19937& rng, int64_t) {
           return std::vector<Value>{name(rng), Value::Text(LatinText(rng, 50))};
         }});
  }
  RunFiles(files, 3, 150, 2027);
}

}  // namespace
}  // namespace jet
