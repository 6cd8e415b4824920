// A writing process killed at random instants: the next open finds a sound file holding every
// save whole or not at all. The child runs a fixed sequence of saves (inserts, updates and
// deletes on an indexed plant table) on a fresh copy; after the kill the table must equal the
// model after some number of those saves, the engine's check must pass, and mdbtools must read
// the same rows. Runs: 120 here; set OSTREVAN_CRASH_RUNS for a long run by hand. Then the same
// for one large save: `ostrevan-mdb insert` of more rows than the journal usually holds, killed
// while it reads, writes the journal or puts the pages into the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "jet/database.h"
#include "jet_child.h"
#include "jet_test_support.h"
#include "journal/io_fault.h"
#include "journal/journal.h"

namespace jet {
namespace {

namespace fs = std::filesystem;

struct Part {
  int64_t id;
  std::string description;
  bool operator==(const Part&) const = default;
};

// Save number `n` of the sequence, applied to the model; the same as the child does.
void Apply(int n, std::vector<Part>* model) {
  if (n % 4 == 3 && !model->empty()) {
    model->erase(model->begin() + (n % static_cast<int>(model->size())));
  } else if (n % 4 == 2 && !model->empty()) {
    (*model)[n % model->size()].description = std::string(static_cast<size_t>(n % 50), 'u');
  } else {
    model->push_back({1000 + n, "part " + std::to_string(n)});
  }
}

// The writer: saves the sequence until it is killed. It says when its first save is made (a
// file beside it), so that the kill's instant is counted from there, however long the system
// takes to start a process and a save takes on a busy machine.
[[noreturn]] void Child(const std::string& path) {
  auto db = Database::Open(path, OpenMode::kReadWrite);
  if (!db.ok()) std::_Exit(3);
  std::vector<Part> model;
  std::vector<RowId> ids;
  {
    auto c = (*db)->OpenCursor("PART");
    for (; !(*c)->at_end(); (void)(*c)->MoveNext()) {
      model.push_back({*(*c)->Get(0) == Value::Null() ? 0 : (*c)->Get(0)->int_value(), ""});
      ids.push_back((*c)->row_id());
    }
    model.clear();  // the sequence works on the rows it adds; the fixture's rows stay
  }
  ids.clear();
  for (int n = 0;; ++n) {
    if (n % 4 == 3 && !model.empty()) {
      const size_t at = n % model.size();
      if (!(*db)->Delete("PART", ids[at]).ok()) std::_Exit(4);
      model.erase(model.begin() + static_cast<long>(at));
      ids.erase(ids.begin() + static_cast<long>(at));
    } else if (n % 4 == 2 && !model.empty()) {
      const size_t at = n % model.size();
      const std::string text(static_cast<size_t>(n % 50), 'u');
      if (!(*db)->Update("PART", ids[at], {{"PART_DESCRIPTION", Value::Text(text)}}).ok())
        std::_Exit(5);
      model[at].description = text;
    } else {
      auto id =
          (*db)->Insert("PART", {{"PART_ID", Value::Int(1000 + n)},
                                 {"PART_DESCRIPTION", Value::Text("part " + std::to_string(n))}});
      if (!id.ok()) std::_Exit(6);
      model.push_back({1000 + n, "part " + std::to_string(n)});
      ids.push_back(*id);
    }
    if (n == 0) std::ofstream(path + ".ready") << "ready";
  }
}

// Starts the writer on `path` and waits until it has made its first save.
void StartWriterAndWait(std::unique_ptr<jet_test::Child>* child, const std::string& path) {
  fs::remove(path + ".ready");
  *child = std::make_unique<jet_test::Child>("writer", std::vector<std::string>{path});
  while (!fs::exists(path + ".ready") && (*child)->Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(Crash, KilledWriterLeavesEverySaveWholeOrAbsent) {
  if (jet_test::ChildRole() == "writer") Child(jet_test::ChildArguments().at(0));
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("plant.mdb");
  const char* env = std::getenv("OSTREVAN_CRASH_RUNS");
  const int runs = env ? std::atoi(env) : 120;
  std::mt19937 rng(99);
  std::vector<Part> fixture_rows;
  {
    auto db = Database::Open(jet_test::Fixture("ostrevan-small.mdb"), OpenMode::kReadOnly);
    ASSERT_TRUE(db.ok());
    auto c = (*db)->OpenCursor("PART");
    for (; !(*c)->at_end(); (void)(*c)->MoveNext()) {
      auto d = (*c)->Get(1);
      fixture_rows.push_back({(*c)->Get(0)->int_value(), d->is_null() ? "" : d->text()});
    }
  }
  int interrupted = 0;
  for (int run = 0; run < runs; ++run) {
    fs::remove(path);
    fs::remove(path + "-journal");
    fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    std::unique_ptr<jet_test::Child> child;
    StartWriterAndWait(&child, path);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 40000));
    child->Kill();
    const int code = child->Wait();
    ASSERT_EQ(code, -1) << "the writer stopped by itself with code " << code;

    // A handle opened read-only completes an unfinished save as well.
    auto db = Database::Open(path, run % 2 ? OpenMode::kReadOnly : OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok()) << db.status().message();
    std::vector<Part> rows;
    auto c = (*db)->OpenCursor("PART");
    ASSERT_TRUE(c.ok());
    for (; !(*c)->at_end(); (void)(*c)->MoveNext()) {
      auto d = (*c)->Get(1);
      rows.push_back({(*c)->Get(0)->int_value(), d->is_null() ? "" : d->text()});
    }
    // Find the number of whole saves the file holds.
    std::vector<Part> model;
    bool matched = false;
    for (int saves = 0; saves < 100000 && !matched; ++saves) {
      std::vector<Part> expect = fixture_rows;
      expect.insert(expect.end(), model.begin(), model.end());
      if (expect == rows) {
        matched = true;
        if (saves > 0) ++interrupted;
        break;
      }
      Apply(saves, &model);
      if (model.size() > rows.size() + 50) break;
    }
    ASSERT_TRUE(matched) << "run " << run
                         << ": the table holds no state a whole number of saves gives ("
                         << rows.size() << " rows)";
    auto faults = (*db)->Check();
    ASSERT_TRUE(faults.ok());
    for (const auto& f : *faults) ADD_FAILURE() << "run " << run << ": " << f;
#ifndef _WIN32  // mdbtools is a program of the Linux build
    if (run % 10 == 0 && system("mdb-export --version > /dev/null 2>&1") == 0) {
      const std::string command = "mdb-export -H '" + path + "' PART | wc -l";
      FILE* pipe = popen(command.c_str(), "r");
      char buf[64] = {0};
      ASSERT_NE(fgets(buf, sizeof buf, pipe), nullptr);
      pclose(pipe);
      EXPECT_EQ(std::atoi(buf), static_cast<int>(rows.size())) << "run " << run;
    }
#endif
    if (HasFailure()) return;
  }
  EXPECT_GT(interrupted, runs / 2) << "too few kills landed after a save";
}

// The PART rows of the file at `path`; empty with `why` set when it does not open or its check
// finds a fault.
std::vector<Part> SoundParts(const std::string& path, std::string* why) {
  std::vector<Part> rows;
  auto db = Database::Open(path, OpenMode::kReadOnly);
  if (!db.ok()) {
    *why = db.status().message();
    return rows;
  }
  auto faults = (*db)->Check();
  if (!faults.ok() || !faults->empty()) {
    *why = faults.ok() ? (*faults)[0] : faults.status().message();
    return rows;
  }
  auto c = (*db)->OpenCursor("PART");
  for (; !(*c)->at_end(); (void)(*c)->MoveNext()) {
    auto d = (*c)->Get(1);
    rows.push_back({(*c)->Get(0)->int_value(), d->is_null() ? "" : d->text()});
  }
  return rows;
}

// The crash-point writer: the first kCrashSaves saves of the sequence, each noted in a file
// beside once it is made, dying the `nth` time it reaches `step`.
constexpr int kCrashSaves = 6;
[[noreturn]] void CrashingWriter(const std::vector<std::string>& args) {
  const std::string& path = args.at(0);
  CrashAtForTest(static_cast<IoStep>(std::atoi(args.at(1).c_str())), std::atoi(args.at(2).c_str()));
  auto db = Database::Open(path, OpenMode::kReadWrite);
  if (!db.ok()) std::_Exit(3);
  std::vector<RowId> ids;
  std::vector<Part> model;
  for (int n = 0; n < kCrashSaves; ++n) {
    Status s;
    if (n % 4 == 3 && !model.empty()) {
      const size_t at = n % model.size();
      s = (*db)->Delete("PART", ids[at]);
      ids.erase(ids.begin() + static_cast<long>(at));
    } else if (n % 4 == 2 && !model.empty()) {
      const size_t at = n % model.size();
      s = (*db)->Update("PART", ids[at],
                        {{"PART_DESCRIPTION", Value::Text(std::string(n % 50, 'u'))}});
    } else {
      auto id =
          (*db)->Insert("PART", {{"PART_ID", Value::Int(1000 + n)},
                                 {"PART_DESCRIPTION", Value::Text("part " + std::to_string(n))}});
      s = id.status();
      if (id.ok()) ids.push_back(*id);
    }
    if (!s.ok()) std::_Exit(4);
    Apply(n, &model);
    std::ofstream(path + ".made") << n + 1;
  }
  std::_Exit(0);
}

// A writer that dies at each step of its save path in turn (before a journal record's write,
// after the write and sync of a record, at each write of the journal's header and of the
// file's pages): every save it made is in the file, and the one it was making is whole or
// absent. So again after a power loss at that instant: the file keeps none of its pages since
// its last sync, the journal its synced records, and the machine starts again. The records after
// a log's first are written and synced by one call (RWF_DSYNC where the system has it); a
// crash right after that call leaves their save made, and it must be in the file both ways.
TEST(Crash, EveryCrashPointOfTheSavePathLeavesEverySaveWholeOrAbsent) {
  if (jet_test::ChildRole() == "crasher") CrashingWriter(jet_test::ChildArguments());
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("plant.mdb");
  std::vector<Part> fixture_rows;
  {
    std::string why;
    fixture_rows = SoundParts(jet_test::Fixture("ostrevan-small.mdb"), &why);
    ASSERT_FALSE(fixture_rows.empty()) << why;
  }
  auto after_saves = [&](int saves) {
    std::vector<Part> model;
    for (int n = 0; n < saves; ++n) Apply(n, &model);
    std::vector<Part> rows = fixture_rows;
    rows.insert(rows.end(), model.begin(), model.end());
    return rows;
  };
  const IoStep steps[] = {IoStep::kJournalRecordWrite, IoStep::kJournalSync,
                          IoStep::kJournalHeaderWrite, IoStep::kDatabaseWrite};
  int points = 0;
  for (IoStep step : steps) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(kIoStepNames[static_cast<int>(step)]) + " #" + std::to_string(nth));
      fs::remove(path);
      fs::remove(path + "-journal");
      fs::remove(path + ".made");
      fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
      fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
      const std::vector<uint8_t> synced = jet_test::ReadFileBytes(path);
      jet_test::Child child("crasher",
                            {path, std::to_string(static_cast<int>(step)), std::to_string(nth)});
      const int code = child.Wait();
      if (code == 0) break;  // the saves reach the step fewer times
      ASSERT_EQ(code, kCrashedForTest);
      ++points;
      int made = 0;
      std::ifstream(path + ".made") >> made;
      // The save being made when the crash came is made once its record is synced.
      const bool record_synced = step == IoStep::kJournalSync && nth > 1;
      const std::vector<uint8_t> journal = jet_test::ReadFileBytes(path + "-journal");
      for (bool power_lost : {false, true}) {
        if (power_lost) {
          // The same two files after a power loss at the crash: the file as last synced, the
          // journal as written, on the next boot.
          jet_test::WriteFileBytes(path, synced);
          jet_test::WriteFileBytes(path + "-journal", journal);
          Journal::OverrideBootIdForTest(std::string(16, static_cast<char>(nth)));
        }
        std::string why;
        const std::vector<Part> rows = SoundParts(path, &why);
        Journal::OverrideBootIdForTest(platform::BootId());
        ASSERT_TRUE(why.empty()) << (power_lost ? "after a power loss: " : "") << why;
        const bool whole = rows == after_saves(made + 1);
        EXPECT_TRUE(whole || (!record_synced && rows == after_saves(made)))
            << (power_lost ? "after a power loss: " : "") << rows.size() << " rows after " << made
            << " saves made";
      }
      if (HasFailure()) return;
    }
  }
  std::fprintf(stderr, "note: %d crash points\n", points);
  EXPECT_GT(points, 4 * kCrashSaves);
}

// The rows of PROCESS_PLAN_STEP, each as its JSON Lines form.
std::vector<std::string> StepRows(const std::string& path) {
  std::vector<std::string> rows;
  auto db = Database::Open(path, OpenMode::kReadOnly);
  if (!db.ok()) return {"cannot open: " + db.status().message()};
  auto c = (*db)->OpenCursor("PROCESS_PLAN_STEP");
  if (!c.ok()) return {"cannot read: " + c.status().message()};
  for (; !(*c)->at_end(); (void)(*c)->MoveNext()) {
    std::string row;
    for (int i = 0; i < 5; ++i) {
      int64_t v = 0;
      row += ((*c)->GetInt(i, &v) ? std::to_string(v) : "null") + ",";
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(Crash, KilledLargeInsertLeavesAllItsRowsOrNone) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("plant.mdb");
  const std::string input = dir.File("steps.jsonl");
  {
    std::ofstream out(input);
    for (int i = 0; i < 60000; ++i) {
      out << "{\"PROCESS_PLAN_ID\": " << i % 30000 << ", \"OPERATION_NO\": " << i % 10
          << ", \"MACHINE_ID\": " << i % 10 + 1 << ", \"MACHINE_TIME\": " << i % 97
          << ", \"PART_ID\": " << i % 300 << "}\n";
    }
  }
  const std::string tool = jet_test::BuiltProgram("jet/ostrevan-mdb");
  auto fresh = [&] {
    fs::remove(path);
    fs::remove(path + "-journal");
    fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  };
  auto start = [&] {
    return std::make_unique<jet_test::Process>(
        tool, std::vector<std::string>{"insert", path, "PROCESS_PLAN_STEP"}, input);
  };
  fresh();
  const std::vector<std::string> none = StepRows(path);
  // One run to its end: all the rows, and how long that takes.
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(start()->Wait(), 0);
  const auto took = std::chrono::steady_clock::now() - began;
  const std::vector<std::string> all = StepRows(path);
  ASSERT_EQ(all.size(), none.size() + 60000);

  const int runs = 12;
  int kept = 0;
  for (int run = 0; run < runs; ++run) {
    fresh();
    auto child = start();
    ASSERT_TRUE(child->started());
    // From the reading to the end, where the save is written and the file closed.
    std::this_thread::sleep_for(took * (0.2 + 0.8 * run / runs));
    child->Kill();
    (void)child->Wait();
    auto db = Database::Open(path, run % 2 ? OpenMode::kReadOnly : OpenMode::kReadWrite);
    ASSERT_TRUE(db.ok()) << db.status().message();
    const std::vector<std::string> rows = StepRows(path);
    ASSERT_TRUE(rows == none || rows == all)
        << "run " << run << ": " << rows.size() << " rows, neither none nor all of the insert";
    if (rows == all) ++kept;
    auto faults = (*db)->Check();
    ASSERT_TRUE(faults.ok());
    for (const auto& f : *faults) ADD_FAILURE() << "run " << run << ": " << f;
  }
  std::fprintf(stderr, "note: %d of %d killed inserts had made their save\n", kept, runs);
}

}  // namespace
}  // namespace jet
