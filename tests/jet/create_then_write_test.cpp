// A new file written with thousands of random inserts, updates and deletes: the engine, the
// engine's own check, mdbtools and mdb-reader agree with a model of the table after every batch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet_test_support.h"

namespace fs = std::filesystem;

namespace {

using jet_test::Shell;

// Drives one Jet table and an in-memory list of rows through the same random operations, then
// compares them at the end of a batch. A row's id is the one Insert returned, and later updates
// and deletes address the row by it, even after its content has grown. The order of the list
// matters: the cursor must return rows in insertion order, so updates change an entry in place and
// deletes close the gap. The cursor pass compares key, label and notes; count and flag are
// compared through the external readers, whose rows are sorted first.
struct ModelRow {
  jet::RowId id;
  int32_t key;
  int16_t count;
  std::string label;
  bool flag;
  std::string notes;
};

jet::TableSpec PartsTable() {
  using T = jet::ColumnType;
  jet::TableSpec t;
  t.name = "Parts";
  t.columns = {{"Ident", T::kLong},   {"Count", T::kInteger}, {"Label", T::kText, 30},
               {"Flag", T::kBoolean}, {"Rate", T::kDouble},   {"Notes", T::kMemo}};
  // Only PrimaryKey sets both flags, and the last step of the test relies on it to refuse a
  // repeated Ident. The other two must accept duplicates, since random counts can repeat.
  t.indexes = {{"PrimaryKey", {"Ident"}, true, true},
               {"Count", {"Count"}, false, false},
               {"LabelCount", {"Label", "Count"}, false, false}};
  return t;
}

// Texts from characters every index can place.
std::string RandomText(std::mt19937& rng, size_t max_length) {
  // None of these is '|', a quote or a line break, so a label passes unescaped through the
  // '|'-separated lines of the external readers.
  static const std::string kCharacters = "ABCDEFGHIJLMNOPQRSTUVXYabcdefghijlmnopqrstuvxy123_";
  // The length starts at 1, so no text is empty, and max_length must be at least 1 for the range
  // to be valid.
  std::uniform_int_distribution<size_t> length(1, max_length);
  std::uniform_int_distribution<size_t> pick(0, kCharacters.size() - 1);
  std::string s(length(rng), ' ');
  for (char& c : s) c = kCharacters[pick(rng)];
  return s;
}

TEST(CreateThenWrite, ThousandsOfRandomWritesKeepEveryReaderInStep) {
  const fs::path dir = fs::temp_directory_path() / ("create_write_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Declared before the database, so destroyed after it; it also runs when an ASSERT or the skip
  // leaves the test early.
  struct RemoveAtEnd {
    fs::path dir;
    ~RemoveAtEnd() { fs::remove_all(dir); }
  } remove_at_end{dir};
  const std::string path = (dir / "parts.mdb").string();
  auto created = jet::Database::Create(path, {PartsTable()});
  ASSERT_TRUE(created.ok()) << created.status().message();
  jet::Database& db = **created;
  {
    // The table does not exist, so the probe adds no row whatever the answer; only kUnsupported
    // skips the test, and other errors are expected here.
    auto probe = db.Insert("no such table", {});
    if (probe.status().code() == jet::ErrorCode::kUnsupported)
      GTEST_SKIP() << "the engine cannot write yet: " << probe.status().message();
  }

  std::mt19937 rng(20261222);
  std::vector<ModelRow> model;
  // Only ever counts up, so the key of a deleted row is not used again.
  int32_t next_key = 1;
  const bool mdbtools = std::system("command -v mdb-export >/dev/null 2>&1") == 0;
  std::string mdb_reader;  // the npm reader's entry point, where the test setup installed it
  {
    const fs::path entry =
        fs::path(OSTREVAN_SOURCE_DIR) / "tests/readers/node_modules/mdb-reader/lib/node/index.js";
    if (fs::exists(entry) && std::system("command -v node >/dev/null 2>&1") == 0)
      mdb_reader = entry.string();
  }

  // An ASSERT in here returns from the lambda only, so the batch loop has to ask HasFatalFailure
  // itself.
  auto verify = [&](int batch) {
    auto cursor = db.OpenCursor("Parts");
    ASSERT_TRUE(cursor.ok()) << cursor.status().message();
    size_t i = 0;
    for (; !(*cursor)->at_end(); ++i) {
      // Must stop before model[i] is read past its end; the comparison after the loop catches the
      // opposite case, too few rows.
      ASSERT_LT(i, model.size()) << "batch " << batch << ": more rows than written";
      EXPECT_EQ((*cursor)->Get(0)->int_value(), model[i].key) << "batch " << batch << " row " << i;
      EXPECT_EQ((*cursor)->Get(2)->text(), model[i].label) << "batch " << batch << " row " << i;
      EXPECT_EQ((*cursor)->Get(5)->text(), model[i].notes) << "batch " << batch << " row " << i;
      ASSERT_TRUE((*cursor)->MoveNext().ok());
    }
    EXPECT_EQ(i, model.size()) << "batch " << batch;
    auto faults = db.Check();
    ASSERT_TRUE(faults.ok()) << faults.status().message();
    EXPECT_TRUE(faults->empty()) << "batch " << batch << ": "
                                 << (faults->empty() ? "" : faults->front());
    if (mdbtools) {
      // mdbtools reads a row that an update moved to another page where it now lies, not where
      // the table order has it, so its rows are compared as a sorted list.
      std::vector<std::string> expected;
      // A row with key 7, count -12, label Ab_ and flag set becomes "7|-12|Ab_|1".
      for (const ModelRow& r : model)
        expected.push_back(std::to_string(r.key) + "|" + std::to_string(r.count) + "|" + r.label +
                           "|" + (r.flag ? "1" : "0"));
      std::vector<std::string> exported;
      // The database is still open here, so this passes only if the writes have already reached
      // the file. The cut drops Rate and Notes.
      std::stringstream out(
          Shell("mdb-export -H -Q -d '|' '" + path + "' Parts | cut -d'|' -f1-4"));
      for (std::string line; std::getline(out, line);) exported.push_back(line);
      std::sort(expected.begin(), expected.end());
      std::sort(exported.begin(), exported.end());
      EXPECT_EQ(exported, expected) << "batch " << batch;
    }
    if (!mdb_reader.empty()) {
      // mdb-reader, too, reads moved rows where they lie: compared the same way.
      const std::string script =
          "import MDBReader from 'file://" + mdb_reader +
          "';"
          "import { readFileSync } from 'fs';"
          "const t = new MDBReader(readFileSync(process.argv[1])).getTable('Parts');"
          "for (const r of t.getData()) console.log([r.Ident, r.Count, r.Label, r.Flag ? 1 : "
          "0].join('|'));";
      std::vector<std::string> read;
      // The script stands in double quotes for the shell, so it uses only single quotes inside.
      // Error output is merged in, so a failing node shows up in the comparison.
      std::stringstream out(
          Shell("node --input-type=module -e \"" + script + "\" '" + path + "' 2>&1"));
      for (std::string line; std::getline(out, line);) read.push_back(line);
      std::vector<std::string> expected;
      for (const ModelRow& r : model)
        expected.push_back(std::to_string(r.key) + "|" + std::to_string(r.count) + "|" + r.label +
                           "|" + (r.flag ? "1" : "0"));
      std::sort(expected.begin(), expected.end());
      std::sort(read.begin(), read.end());
      EXPECT_EQ(read, expected) << "batch " << batch << " (mdb-reader)";
    }
  };

  // 0-4 insert, 5-7 update, 8-9 delete: 500 operations bring about 250 inserts and 100 deletes, so
  // the table grows by some 150 rows a batch.
  std::uniform_int_distribution<int> op(0, 9);
  for (int batch = 0; batch < 6; ++batch) {
    for (int n = 0; n < 500; ++n) {
      // An empty model forces an insert, which also keeps the modulo by model.size() below from
      // dividing by zero.
      const int what = model.empty() ? 0 : op(rng);
      if (what < 5) {  // insert
        // Braces evaluate left to right, so the random draws keep a fixed order. The count is
        // -1000 to 999: a remainder of 0 wraps as unsigned, and the cast brings it back to -1000.
        ModelRow r{{},
                   next_key++,
                   static_cast<int16_t>(rng() % 2000 - 1000),
                   RandomText(rng, 30),
                   rng() % 2 == 0,
                   RandomText(rng, rng() % 8 == 0 ? 3000 : 40)};
        auto id = db.Insert("Parts", {{"Ident", jet::Value::Int(r.key)},
                                      {"Count", jet::Value::Int(r.count)},
                                      {"Label", jet::Value::Text(r.label)},
                                      {"Flag", jet::Value::Bool(r.flag)},
                                      {"Rate", jet::Value::Double(r.key / 7.0)},
                                      {"Notes", jet::Value::Text(r.notes)}});
        ASSERT_TRUE(id.ok()) << id.status().message();
        r.id = *id;
        model.push_back(r);
      } else if (what < 8) {  // update
        ModelRow& r = model[rng() % model.size()];
        r.label = RandomText(rng, 30);
        r.count = static_cast<int16_t>(rng() % 2000 - 1000);
        // About one note in eight may reach 3000 characters, the others 40, so updates both grow
        // and shrink rows.
        r.notes = RandomText(rng, rng() % 8 == 0 ? 3000 : 40);
        // Flag is not passed, yet the model keeps its old value, so the update must leave unnamed
        // columns alone.
        const jet::Status st = db.Update("Parts", r.id,
                                         {{"Label", jet::Value::Text(r.label)},
                                          {"Count", jet::Value::Int(r.count)},
                                          {"Notes", jet::Value::Text(r.notes)}});
        ASSERT_TRUE(st.ok()) << st.message();
      } else {  // delete
        const size_t at = rng() % model.size();
        const jet::Status st = db.Delete("Parts", model[at].id);
        ASSERT_TRUE(st.ok()) << st.message();
        model.erase(model.begin() + static_cast<long>(at));
      }
    }
    verify(batch);
    if (HasFatalFailure()) break;
  }
  // A duplicate primary key is refused whole.
  if (!model.empty()) {
    auto dup = db.Insert("Parts", {{"Ident", jet::Value::Int(model.front().key)}});
    EXPECT_EQ(dup.status().code(), jet::ErrorCode::kConstraint);
    // Shows that the refused insert left rows and indexes as they were; 99 is just a label outside
    // the batch numbers.
    verify(99);
  }
  // Destroys the database that db refers to, so db must not be used after this.
  created.value().reset();
}

}  // namespace
