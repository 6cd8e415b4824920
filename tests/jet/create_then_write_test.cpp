// A new file written with thousands of random inserts, updates and deletes: the engine, mdbtools
// and the engine's own check agree with a model of the table after every batch.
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

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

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
  t.columns = {{"Ident", T::kLong},  {"Count", T::kInteger}, {"Label", T::kText, 30},
               {"Flag", T::kBoolean}, {"Rate", T::kDouble}, {"Notes", T::kMemo}};
  t.indexes = {{"PrimaryKey", {"Ident"}, true, true},
               {"Count", {"Count"}, false, false},
               {"LabelCount", {"Label", "Count"}, false, false}};
  return t;
}

// Texts from characters every index can place.
std::string RandomText(std::mt19937& rng, size_t max_length) {
  static const std::string kCharacters = "ABCDEFGHIJLMNOPQRSTUVXYabcdefghijlmnopqrstuvxy123_";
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
  const std::string path = (dir / "parts.mdb").string();
  auto created = jet::Database::Create(path, {PartsTable()});
  ASSERT_TRUE(created.ok()) << created.status().message();
  jet::Database& db = **created;
  {
    auto probe = db.Insert("no such table", {});
    if (probe.status().code() == jet::ErrorCode::kUnsupported)
      GTEST_SKIP() << "the engine cannot write yet: " << probe.status().message();
  }

  std::mt19937 rng(20261222);
  std::vector<ModelRow> model;
  int32_t next_key = 1;
  const bool mdbtools = std::system("command -v mdb-export >/dev/null 2>&1") == 0;

  auto verify = [&](int batch) {
    auto cursor = db.OpenCursor("Parts");
    ASSERT_TRUE(cursor.ok()) << cursor.status().message();
    size_t i = 0;
    for (; !(*cursor)->at_end(); ++i) {
      ASSERT_LT(i, model.size()) << "batch " << batch << ": more rows than written";
      EXPECT_EQ((*cursor)->Get(0)->int_value(), model[i].key) << "batch " << batch << " row " << i;
      EXPECT_EQ((*cursor)->Get(2)->text(), model[i].label) << "batch " << batch << " row " << i;
      EXPECT_EQ((*cursor)->Get(5)->text(), model[i].notes) << "batch " << batch << " row " << i;
      ASSERT_TRUE((*cursor)->MoveNext().ok());
    }
    EXPECT_EQ(i, model.size()) << "batch " << batch;
    auto faults = db.Check();
    ASSERT_TRUE(faults.ok()) << faults.status().message();
    EXPECT_TRUE(faults->empty()) << "batch " << batch << ": " << (faults->empty() ? "" : faults->front());
    if (mdbtools) {
      // mdbtools reads a row that an update moved to another page where it now lies, not where
      // the table order has it, so its rows are compared as a sorted list.
      std::vector<std::string> expected;
      for (const ModelRow& r : model)
        expected.push_back(std::to_string(r.key) + "|" + std::to_string(r.count) + "|" + r.label +
                           "|" + (r.flag ? "1" : "0"));
      std::vector<std::string> exported;
      std::stringstream out(Shell("mdb-export -H -Q -d '|' '" + path + "' Parts | cut -d'|' -f1-4"));
      for (std::string line; std::getline(out, line);) exported.push_back(line);
      std::sort(expected.begin(), expected.end());
      std::sort(exported.begin(), exported.end());
      EXPECT_EQ(exported, expected) << "batch " << batch;
    }
  };

  std::uniform_int_distribution<int> op(0, 9);
  for (int batch = 0; batch < 6; ++batch) {
    for (int n = 0; n < 500; ++n) {
      const int what = model.empty() ? 0 : op(rng);
      if (what < 5) {  // insert
        ModelRow r{{}, next_key++, static_cast<int16_t>(rng() % 2000 - 1000), RandomText(rng, 30),
                   rng() % 2 == 0, RandomText(rng, rng() % 8 == 0 ? 3000 : 40)};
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
        r.notes = RandomText(rng, rng() % 8 == 0 ? 3000 : 40);
        const jet::Status st = db.Update("Parts", r.id, {{"Label", jet::Value::Text(r.label)},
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
    verify(99);
  }
  created.value().reset();
  fs::remove_all(dir);
}

}  // namespace
