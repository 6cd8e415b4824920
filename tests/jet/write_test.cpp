// Writes on copies of the plant fixture: rows land after the last row, indexes stay true,
// refusals change nothing, and other handles see each save at their next read.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "index_entries.h"
#include "jet/database.h"
#include "jet_child.h"
#include "jet_test_support.h"
#include "read/catalog.h"
#include "read/pager.h"
#include "read/table_definition.h"
#include "util/coding.h"

namespace jet {
namespace {

using jet_test::ScratchDir;

// Gives a test its own writable copy and leaves its path in *path, for reading the raw bytes or
// opening a second handle. When the open fails, the failure is recorded and null comes back, so
// test the result before using it.
std::unique_ptr<Database> OpenCopy(const ScratchDir& dir, const std::string& fixture,
                                   std::string* path) {
  *path = dir.File(fixture);
  std::filesystem::copy_file(jet_test::Fixture(fixture), *path);
  // The copy can take over the fixture's permissions; without this, a read-only fixture would give
  // a copy that cannot be opened for writing.
  std::filesystem::permissions(*path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  auto db = Database::Open(*path, OpenMode::kReadWrite);
  EXPECT_TRUE(db.ok()) << db.status().message();
  return db.ok() ? std::move(*db) : nullptr;
}

// Reads a whole table in cursor order, each row's values by column position, so row[0] is the
// table's first column. Tests compare these lists directly, which makes the order of rows part of
// what they check.
std::vector<std::vector<Value>> Rows(Database* db, const std::string& table) {
  std::vector<std::vector<Value>> rows;
  auto cursor = db->OpenCursor(table);
  EXPECT_TRUE(cursor.ok()) << cursor.status().message();
  if (!cursor.ok()) return rows;
  // The loop stops at a failing move as well as at the end, so a read cut short shows as a smaller
  // row count in the caller's comparison.
  for (Status s = (*cursor)->MoveFirst(); s.ok() && !(*cursor)->at_end();
       s = (*cursor)->MoveNext()) {
    std::vector<Value> row;
    for (size_t c = 0; c < (*cursor)->table().columns.size(); ++c)
      row.push_back(*(*cursor)->Get(static_cast<int>(c)));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Turns each fault that Check reports into a test failure of its own. A Check that cannot run at
// all is a separate failure, and that ASSERT leaves only this helper: the calling test goes on.
void ExpectSound(Database* db) {
  auto faults = db->Check();
  ASSERT_TRUE(faults.ok()) << faults.status().message();
  for (const auto& f : *faults) ADD_FAILURE() << f;
}

// The id of the row the cursor reaches last. The table must open, as the cursor is used without a
// test.
RowId LastRow(Database* db, const std::string& table) {
  auto cursor = db->OpenCursor(table);
  EXPECT_TRUE((*cursor)->MoveLast().ok());
  return (*cursor)->row_id();
}

TEST(Write, RealFilesCheckSound) {
  REQUIRE_FIXTURES();
  for (const char* name :
       {"ostrevan-small.mdb", "ostrevan-100k.mdb", "indexTestV2000.mdb", "compIndexTestV2000.mdb",
        "bigIndexTestV2000.mdb", "delTestV2000.mdb", "test2V2000.mdb", "fixedNumericTestV2000.mdb",
        "fixedTextTestV2000.mdb", "../access-written/testUnicodeCompV2003.mdb",
        "../access-written/testRefGlobalV2000.mdb"}) {
    auto db = Database::Open(jet_test::Fixture(name), OpenMode::kReadOnly);
    ASSERT_TRUE(db.ok()) << name << ": " << db.status().message();
    auto faults = (*db)->Check();
    ASSERT_TRUE(faults.ok()) << name << ": " << faults.status().message();
    for (const auto& f : *faults) ADD_FAILURE() << name << ": " << f;
  }
}

TEST(Write, InsertUpdateDeleteKeepOrderAndIndexes) {
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto db = OpenCopy(dir, "ostrevan-small.mdb", &path);
  ASSERT_TRUE(db);
  auto before = Rows(db.get(), "PROCESS_PLAN_STEP");
  // Values are converted on the way in, and column names match in any case, as "part_id" does
  // here. The halves show the rounding: 2.5 is stored as 2 and 3.5 as 4.
  auto id = db->Insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", Value::Int(1301)},
                                             {"OPERATION_NO", Value::Text(" 2.5 ")},
                                             {"MACHINE_ID", Value::Text("3.5")},
                                             {"MACHINE_TIME", Value::Int(40)},
                                             {"part_id", Value::Int(13)}});
  ASSERT_TRUE(id.ok()) << id.status().message();
  auto after = Rows(db.get(), "PROCESS_PLAN_STEP");
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back()[0], Value::Int(1301));
  EXPECT_EQ(after.back()[1], Value::Int(2));  // a half goes to the even neighbour
  EXPECT_EQ(after.back()[2], Value::Int(4));
  ExpectSound(db.get());

  // The id that Insert returned addresses the row, and the updated row keeps its place as the last
  // one. PART_ID is column 4.
  ASSERT_TRUE(db->Update("PROCESS_PLAN_STEP", *id, {{"PART_ID", Value::Int(2)}}).ok());
  EXPECT_EQ(Rows(db.get(), "PROCESS_PLAN_STEP").back()[4], Value::Int(2));
  ExpectSound(db.get());

  // A newly opened cursor already stands on the first row, so no move is needed. The lambda also
  // ends the cursor's life before that row is deleted.
  const RowId first = [&] {
    auto c = db->OpenCursor("PROCESS_PLAN_STEP");
    return (*c)->row_id();
  }();
  ASSERT_TRUE(db->Delete("PROCESS_PLAN_STEP", first).ok());
  auto rows = Rows(db.get(), "PROCESS_PLAN_STEP");
  // One insert and one delete bring the count back to where it began, and what was the second row
  // is now the first.
  ASSERT_EQ(rows.size(), before.size());
  EXPECT_EQ(rows.front(), before[1]);
  ExpectSound(db.get());
  // An id whose row is gone gives kNotFound; it does not reach the row that now comes first.
  EXPECT_EQ(db->Delete("PROCESS_PLAN_STEP", first).code(), ErrorCode::kNotFound);
}

TEST(Write, RefusalsNameWhatWasWrongAndChangeNothing) {
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto db = OpenCopy(dir, "ostrevan-small.mdb", &path);
  ASSERT_TRUE(db);
  const auto original = jet_test::ReadFileBytes(path);
  // One character more than fifty, which PART_DESCRIPTION must refuse rather than cut.
  const std::string long_text(51, 'x');
  struct Case {
    const char* table;
    NamedValues values;
    ErrorCode code;
    // Each of these strings must occur in the message: the column at least, and the value where
    // there is one to quote. For the row without a key, the message has to name PART_ID although
    // the caller never gave it.
    std::vector<std::string> named;
  } cases[] = {
      {"PART", {{"PART_ID", Value::Int(1)}}, ErrorCode::kConstraint, {"PART_ID", "1"}},
      {"PART", {{"PART_ID", Value::Text("abc")}}, ErrorCode::kInvalidValue, {"PART_ID", "abc"}},
      {"PART", {{"PART_ID", Value::Text("40000")}}, ErrorCode::kInvalidValue, {"PART_ID", "40000"}},
      {"PART", {{"PART_ID", Value::Text("")}}, ErrorCode::kInvalidValue, {"PART_ID"}},
      {"PART",
       {{"PART_ID", Value::Int(99)}, {"PART_DESCRIPTION", Value::Text(long_text)}},
       ErrorCode::kInvalidValue,
       {"PART_DESCRIPTION"}},
      {"PART", {{"NO_SUCH", Value::Int(1)}}, ErrorCode::kNotFound, {"NO_SUCH"}},
      {"PART",
       {{"PART_DESCRIPTION", Value::Text("no key")}},
       ErrorCode::kInvalidValue,
       {"PART_ID"}},
      {"MACHINE",
       {{"MACHINE_ID", Value::Int(100)}, {"Failure_rate", Value::Text("often")}},
       ErrorCode::kInvalidValue,
       {"Failure_rate", "often"}},
  };
  for (const auto& c : cases) {
    auto r = db->Insert(c.table, c.values);
    ASSERT_FALSE(r.ok()) << c.table;
    EXPECT_EQ(r.status().code(), c.code) << r.status().message();
    for (const auto& n : c.named)
      EXPECT_NE(r.status().message().find(n), std::string::npos) << r.status().message();
  }
  // One comparison after all the cases is enough to show a write by any of them, since each
  // refused insert has to leave every byte as it was.
  EXPECT_EQ(jet_test::ReadFileBytes(path), original);
  // An update to a key another row holds is refused too.
  EXPECT_EQ(db->Update("PART", LastRow(db.get(), "PART"), {{"PART_ID", Value::Int(1)}}).code(),
            ErrorCode::kConstraint);
  EXPECT_EQ(jet_test::ReadFileBytes(path), original);
}

// The file's own tables are its structure: no write of any kind reaches them.
TEST(Write, SystemTablesAreNeverWritten) {
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto db = OpenCopy(dir, "ostrevan-small.mdb", &path);
  ASSERT_TRUE(db);
  const auto original = jet_test::ReadFileBytes(path);
  auto cursor = db->OpenCursor("MSysObjects");
  ASSERT_TRUE(cursor.ok()) << cursor.status().message();
  // A real row id, so that the update and delete below cannot fail merely for want of a row.
  const RowId first = (*cursor)->row_id();
  const NamedValues row = {{"Name", Value::Text("Ghost")}};
  // Covers each kind of write, a table name in another case, a replacement by no rows and a
  // default row id. All must give kReadOnly, so the table is judged before the row is looked for
  // or the batch is found to be empty.
  const Status writes[] = {
      db->Insert("MSysObjects", row).status(),
      db->Update("msysobjects", first, row),
      db->Delete("MSysObjects", first),
      db->InsertMany("MSysObjects", {row}).status(),
      db->DeleteAll("MSysObjects"),
      db->ReplaceRows("MSysObjects", {}),
      db->Delete("MSysACEs", RowId{}),
  };
  for (const Status& s : writes) {
    EXPECT_EQ(s.code(), ErrorCode::kReadOnly) << s.message();
    EXPECT_NE(s.message().find("is a system table"), std::string::npos) << s.message();
  }
  EXPECT_EQ(jet_test::ReadFileBytes(path), original);
  auto def = db->GetTable("MSysObjects");
  ASSERT_TRUE(def.ok());
  // The definition says beforehand what the writes say on refusal, so a caller can ask before
  // trying.
  EXPECT_FALSE(def->writable);
  EXPECT_NE(def->read_only_reason.find("system table"), std::string::npos);
}

TEST(Write, OtherHandlesSeeEachSaveAtTheirNextRead) {
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto a = OpenCopy(dir, "ostrevan-small.mdb", &path);
  auto b = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(b.ok());
  // Opened before any of the saves below, to show later that a cursor is not tied to the rows that
  // were there when it was opened.
  auto cursor = (*b)->OpenCursor("FINAL");
  ASSERT_TRUE(cursor.ok());
  const size_t rows = Rows(b->get(), "FINAL").size();
  // The saves alternate, so each handle must add after a row the other has just written. The new
  // rows lie in the order 100, 200, 101, 201, 102, 202; a handle working on its old pages would
  // overwrite the other's row or miss it.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(a->Insert("FINAL", {{"PROCESS_PLAN_ID", Value::Int(100 + i)}}).ok());
    ASSERT_TRUE((*b)->Insert("FINAL", {{"PROCESS_PLAN_ID", Value::Int(200 + i)}}).ok());
  }
  // The older cursor must land on 202, the last of the six new rows, which did not exist when it
  // was opened.
  ASSERT_TRUE((*cursor)->MoveLast().ok());
  EXPECT_EQ(*(*cursor)->Get(0), Value::Int(202));
  auto seen = Rows(a.get(), "FINAL");
  ASSERT_EQ(seen.size(), rows + 6);
  EXPECT_EQ(seen[rows][0], Value::Int(100));
  EXPECT_EQ(seen[rows + 1][0], Value::Int(200));
  ExpectSound(a.get());
}

// Two handles take turns with single saves on the same indexed table, many enough that leaves
// split and the root changes under the index pages each handle kept from its last save: each
// save must work on the pages as the other handle left them.
TEST(Write, TwoWritersTakingTurnsKeepTheIndexesTrue) {
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto a = OpenCopy(dir, "ostrevan-small.mdb", &path);
  auto opened = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(opened.ok());
  std::unique_ptr<Database> b = std::move(*opened);
  size_t rows = Rows(a.get(), "PROCESS_PLAN_STEP").size();
  std::vector<RowId> mine;
  // A fixed seed gives the same sequence of keys and rows on each run, so a failure can be
  // repeated.
  std::mt19937 rng(5);
  for (int i = 0; i < 1500; ++i) {
    // Each handle takes two steps at a time. Updates fall on even steps and deletes on odd ones,
    // so changing handles at each step would leave all updates to one handle and all deletes to
    // the other; in pairs, both do every kind of write.
    Database* db = (i / 2) % 2 == 0 ? a.get() : b.get();
    // Only 400 values for about a thousand inserts, so keys repeat and index entries must be told
    // apart by their rows.
    const int64_t v = static_cast<int64_t>(rng() % 400);
    // Of six steps, four insert, one updates and one deletes, so the table grows by three rows
    // each round. The empty test guards the modulo below, which would otherwise divide by zero.
    if (mine.empty() || i % 3 != 1) {
      auto id = db->Insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", Value::Int(2000 + v)},
                                                 {"OPERATION_NO", Value::Int(v % 10)},
                                                 {"MACHINE_ID", Value::Int(v % 7 + 1)},
                                                 {"MACHINE_TIME", Value::Int(5)},
                                                 {"PART_ID", Value::Int(v % 40)}});
      ASSERT_TRUE(id.ok()) << id.status().message();
      mine.push_back(*id);
      ++rows;
    } else if (i % 2 == 0) {
      // The row may have been inserted by the other handle: ids hold for the file, not for the
      // handle that gave them. An update must also leave the id as it was, because the list keeps
      // it for later steps.
      const RowId row = mine[rng() % mine.size()];
      ASSERT_TRUE(db->Update("PROCESS_PLAN_STEP", row, {{"PART_ID", Value::Int(v % 40)}}).ok());
    } else {
      const size_t at = rng() % mine.size();
      ASSERT_TRUE(db->Delete("PROCESS_PLAN_STEP", mine[at]).ok());
      // A deleted id has to leave the list, or a later step could pick it and fail with a row not
      // found.
      mine.erase(mine.begin() + static_cast<long>(at));
      --rows;
    }
  }
  // A third handle has nothing kept from the earlier saves, so the count and the check here speak
  // for the file itself.
  auto fresh = Database::Open(path, OpenMode::kReadOnly);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(Rows(fresh->get(), "PROCESS_PLAN_STEP").size(), rows);
  ExpectSound(fresh->get());
}

// A writer that keeps its handle open while another program puts other bytes in the file (a
// backup restored over it, here a larger plant) builds its next save on the file as it is then.
TEST(Write, AWriterSavesOntoTheFileAnotherProgramLeft) {
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto a = OpenCopy(dir, "ostrevan-small.mdb", &path);
  // This save leaves the handle with pages of the small file, which the copy below makes out of
  // date. Its row also serves as a marker: it must not turn up again in the restored file.
  ASSERT_TRUE(a->Insert("FINAL", {{"PROCESS_PLAN_ID", Value::Int(100)}}).ok());
  std::filesystem::copy_file(jet_test::Fixture("ostrevan-100k.mdb"), path,
                             std::filesystem::copy_options::overwrite_existing);
  const NamedValues step = {{"PROCESS_PLAN_ID", Value::Int(4242)},
                            {"OPERATION_NO", Value::Int(1)},
                            {"MACHINE_ID", Value::Int(1)},
                            {"MACHINE_TIME", Value::Int(5)},
                            {"PART_ID", Value::Int(1)}};
  // The same handle is used without being reopened, so it has to notice for itself that the file
  // has changed.
  ASSERT_TRUE(a->Insert("PROCESS_PLAN_STEP", step).ok());
  // The writer is closed before the comparison, so what follows reads only what reached the file.
  a.reset();
  auto restored = Database::Open(jet_test::Fixture("ostrevan-100k.mdb"), OpenMode::kReadOnly);
  ASSERT_TRUE(restored.ok());
  auto b = Database::Open(path, OpenMode::kReadOnly);
  ASSERT_TRUE(b.ok());
  const auto rows = Rows(b->get(), "PROCESS_PLAN_STEP");
  ASSERT_EQ(rows.size(), Rows(restored->get(), "PROCESS_PLAN_STEP").size() + 1);
  EXPECT_EQ(rows.back()[0], Value::Int(4242));
  // FINAL must equal the restored fixture's table exactly. Row 100 showing up here would mean that
  // pages kept from before the copy had been written back.
  EXPECT_EQ(Rows(b->get(), "FINAL"), Rows(restored->get(), "FINAL"));
  ExpectSound(b->get());
}

TEST(Write, BulkWritesAreOneSaveEach) {
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto db = OpenCopy(dir, "ostrevan-small.mdb", &path);
  ASSERT_TRUE(db);
  const auto original = jet_test::ReadFileBytes(path);
  // A bad row anywhere refuses the whole batch.
  std::vector<NamedValues> rows;
  for (int i = 0; i < 3000; ++i) {
    rows.push_back({{"PROCESS_PLAN_ID", Value::Int(100 + i % 900)},
                    {"PART_ID", Value::Int(i % 37)},
                    {"MACHINE_ID", Value::Int(i % 10 + 1)}});
  }
  // Row 2500 is well into the batch, with good rows before and after it, so a writer that stored
  // rows as it converted them would already have changed the file.
  rows[2500].push_back({"MACHINE_TIME", Value::Text("soon")});
  auto refused = db->InsertMany("PROCESS_PLAN_STEP", rows);
  ASSERT_FALSE(refused.ok());
  // Rows are counted from one in the message, so index 2500 is "row 2501".
  EXPECT_NE(refused.status().message().find("row 2501"), std::string::npos)
      << refused.status().message();
  EXPECT_EQ(jet_test::ReadFileBytes(path), original);

  // Taking off the bad value leaves row 2500 as the loop built it, and the same batch can now go
  // in.
  rows[2500].pop_back();
  ASSERT_TRUE(db->DeleteAll("PROCESS_PLAN_STEP").ok());
  EXPECT_TRUE(Rows(db.get(), "PROCESS_PLAN_STEP").empty());
  ExpectSound(db.get());
  auto ids = db->InsertMany("PROCESS_PLAN_STEP", rows);
  ASSERT_TRUE(ids.ok()) << ids.status().message();
  auto stored = Rows(db.get(), "PROCESS_PLAN_STEP");
  ASSERT_EQ(stored.size(), rows.size());
  // Every 97th row is enough to show that rows are stored in the order given. Row 970, for
  // example, must hold 100 + 970 % 900 = 170.
  for (size_t i = 0; i < rows.size(); i += 97)
    EXPECT_EQ(stored[i][0], Value::Int(100 + static_cast<int>(i) % 900)) << i;
  // The count kept in the table's definition must follow the bulk delete and the bulk insert, not
  // just the rows a cursor finds.
  EXPECT_EQ(db->GetTable("PROCESS_PLAN_STEP")->row_count, rows.size());
  ExpectSound(db.get());
  // Emptied again, the table's pages are used anew: the file does not grow.
  const auto size = std::filesystem::file_size(path);
  ASSERT_TRUE(db->DeleteAll("PROCESS_PLAN_STEP").ok());
  ASSERT_TRUE(db->InsertMany("PROCESS_PLAN_STEP", rows).ok());
  EXPECT_LE(std::filesystem::file_size(path), size);
  ExpectSound(db.get());
}

// The file's free page map of the reference kind (its row points to map pages, as the product
// writes it once a file outgrows an inline map) is read by check and kept by writes.
TEST(Write, AReferenceFreePageMapIsCheckedAndKept) {
  REQUIRE_FIXTURES();
  ScratchDir dir;
  const std::string path = dir.File("reference.mdb");
  auto bytes = jet_test::ReadFileBytes(jet_test::Fixture("ostrevan-small.mdb"));
  constexpr size_t kPage = 4096;
  // Pages count from 0, so the file's size in pages is the number of the page to be added at its
  // end.
  const uint32_t map_page = static_cast<uint32_t>(bytes.size() / kPage);
  // Page 1, slot 0: the inline map (kind 0, first page, bits) becomes kind 1 pointing to a map
  // page added at the end, which holds the same bits from page 0 on.
  uint8_t* row = bytes.data() + kPage + ((bytes[kPage + 14] | bytes[kPage + 15] << 8) & 0x1FFF);
  const size_t row_size = bytes.data() + 2 * kPage - row;
  ASSERT_EQ(row[0], 0);
  // The inline map's bits count from this page, stored low byte first in the four bytes after the
  // kind.
  const uint32_t first = row[1] | row[2] << 8 | row[3] << 16 | static_cast<uint32_t>(row[4]) << 24;
  std::vector<uint8_t> map(kPage, 0);
  map[0] = 0x05;
  map[1] = 0x01;
  // The five bytes before the bits are the kind and the first page. With first 0, bit 10 is bit 2
  // of row[6] and goes to bit 2 of map[5], as the new page's bits start at byte 4. The map page is
  // left out because it is itself in use: marked free, it could be given out and overwritten.
  for (size_t i = 0; i < (row_size - 5) * 8; ++i) {
    const uint32_t page = first + static_cast<uint32_t>(i);
    if ((row[5 + i / 8] >> (i % 8) & 1) && page != map_page) map[4 + page / 8] |= 1 << (page % 8);
  }
  // The row keeps its size, so the page's other rows and offsets stay valid; the old bits are
  // cleared so that only the kind and the one page number remain.
  std::fill(row, row + row_size, 0);
  row[0] = 0x01;
  jet::PutU32(row + 1, map_page);
  bytes.insert(bytes.end(), map.begin(), map.end());
  jet_test::WriteFileBytes(path, bytes);

  auto db = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok()) << db.status().message();
  // Checked before any write, so a fault here lies in reading the reference kind and one further
  // down in writing it.
  ExpectSound(db->get());
  std::vector<NamedValues> rows;
  for (int i = 0; i < 3000; ++i) {
    rows.push_back({{"PROCESS_PLAN_ID", Value::Int(100 + i % 900)},
                    {"PART_ID", Value::Int(i % 37)},
                    {"MACHINE_ID", Value::Int(i % 10 + 1)}});
  }
  // The first replacement may make the file grow. The second stores the same rows, so it must
  // manage with the pages the first one used or freed.
  ASSERT_TRUE((*db)->ReplaceRows("PROCESS_PLAN_STEP", rows).ok());
  ExpectSound(db->get());
  const auto size = std::filesystem::file_size(path);
  ASSERT_TRUE((*db)->ReplaceRows("PROCESS_PLAN_STEP", rows).ok());
  EXPECT_LE(std::filesystem::file_size(path), size) << "freed pages are used again";
  ExpectSound(db->get());
  const auto written = jet_test::ReadFileBytes(path);
  // The row is found through its slot again, since a write may have moved it. Kind 1 shows that
  // the map was not turned back into an inline one.
  EXPECT_EQ(written[kPage + ((written[kPage + 14] | written[kPage + 15] << 8) & 0x1FFF)], 0x01);
}

// The free page map of the reference kind as the product wrote it in a file (kind 1, zeros, and
// in the last pointer's place the bits of the pages past the end of the file) has no map page:
// it tracks no free page. Check finds the file sound; writes take new pages from the end of the
// file, and a page a write frees stays out of every map (until the file is compacted) rather
// than the map gaining a map page for it: the row stays as the product wrote it.
TEST(Write, AReferenceFreePageMapWithoutMapPagesTracksNoFreePage) {
  const std::filesystem::path fixture =
      jet_test::FixtureDir().parent_path() / "access-written" / "testRefGlobalV2000.mdb";
  if (!std::filesystem::exists(fixture)) GTEST_SKIP() << "fixture not found at " << fixture;
  ScratchDir dir;
  const std::string path = dir.File("reference-without-pages.mdb");
  std::filesystem::copy_file(fixture, path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  constexpr size_t kPage = 4096;
  auto free_map_row = [&]() {
    const auto bytes = jet_test::ReadFileBytes(path);
    const size_t start = (bytes[kPage + 14] | bytes[kPage + 15] << 8) & 0x1FFF;
    return std::vector<uint8_t>(bytes.begin() + kPage + start, bytes.begin() + 2 * kPage);
  };
  const std::vector<uint8_t> row = free_map_row();
  ASSERT_EQ(row.size(), 101u);
  ASSERT_EQ(row[0], 0x01);

  auto db = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok()) << db.status().message();
  ExpectSound(db->get());
  // Rows enough for the text indexes to span many pages, which deleting them frees.
  std::vector<NamedValues> rows;
  for (int i = 0; i < 2000; ++i) {
    rows.push_back({{"A", Value::Text("key " + std::to_string(i))},
                    {"B", Value::Text(std::string(80, static_cast<char>('a' + i % 26)) +
                                      std::to_string(i) + "\xC3\x9F\xC3\xA6")}});
  }
  for (int round = 0; round < 2; ++round) {
    auto ids = (*db)->InsertMany("Table1", rows);
    ASSERT_TRUE(ids.ok()) << ids.status().message();
    ExpectSound(db->get());
    ASSERT_TRUE((*db)->DeleteAll("Table1").ok());
    ExpectSound(db->get());
  }
  EXPECT_TRUE(Rows(db->get(), "Table1").empty());
  db->reset();
  EXPECT_EQ(free_map_row(), row);
  auto reopened = Database::Open(path, OpenMode::kReadOnly);
  ASSERT_TRUE(reopened.ok()) << reopened.status().message();
  ExpectSound(reopened->get());
}

// The other process of the tests below: inserts PART rows with ids from `first` on, each a
// save of its own; 0 when all went in.
int InsertParts(const std::string& path, int first, int count) {
  auto other = Database::Open(path, OpenMode::kReadWrite);
  if (!other.ok()) return 2;
  for (int i = 0; i < count; ++i) {
    if (!(*other)->Insert("PART", {{"PART_ID", Value::Int(first + i)}}).ok()) return 3;
  }
  return 0;
}

TEST(Write, WritersInTwoProcessesAreSerialised) {
  constexpr int kEach = 300;
  // The child process runs this same test and leaves it here, before it can copy the fixture or
  // start a child of its own. _Exit ends it at once with the result as its exit code; the database
  // is already closed, as InsertParts has returned.
  if (jet_test::ChildRole() == "writer") {
    std::_Exit(InsertParts(jet_test::ChildArguments().at(0), 20000, kEach));
  }
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto db = OpenCopy(dir, "ostrevan-small.mdb", &path);
  ASSERT_TRUE(db);
  // Counted before the child starts, so every row from this index on was added by one of the two
  // processes.
  const size_t before = Rows(db.get(), "PART").size();
  jet_test::Child child("writer", {path});
  ASSERT_TRUE(child.started());
  // The ids run from 10000 to 10299 here and from 20000 to 20299 in the child. The ranges never
  // meet, so no insert can fail on a duplicate key, and an id tells which process wrote it.
  for (int i = 0; i < kEach; ++i)
    ASSERT_TRUE(db->Insert("PART", {{"PART_ID", Value::Int(10000 + i)}}).ok());
  // The child must have ended before the rows are read, or its last saves could be missing from
  // the count.
  ASSERT_EQ(child.Wait(), 0) << "the other process failed";
  // Each process's rows in its own order, all of them there.
  auto rows = Rows(db.get(), "PART");
  ASSERT_EQ(rows.size(), before + 2 * kEach);
  int64_t last_mine = 0, last_theirs = 0;
  for (size_t i = before; i < rows.size(); ++i) {
    const int64_t id = rows[i][0].int_value();
    // The reference picks the last id of the process that wrote this row, so each process's ids
    // must rise while the two may mix freely: 10000, 20000, 20001, 10001 passes.
    int64_t& last = id >= 20000 ? last_theirs : last_mine;
    EXPECT_GT(id, last);
    last = id;
  }
  ExpectSound(db.get());
}

TEST(Write, AReadOnlyHandleReadsOnWhileAnotherProcessWrites) {
  if (jet_test::ChildRole() == "writer") {
    std::_Exit(InsertParts(jet_test::ChildArguments().at(0), 5000, 400));
  }
  REQUIRE_FIXTURES();
  ScratchDir dir;
  std::string path;
  auto db = OpenCopy(dir, "ostrevan-small.mdb", &path);
  ASSERT_TRUE(db);
  // The writable handle only served to make the copy. Closing it leaves this process with nothing
  // but the read-only handle.
  db.reset();
  auto reader = Database::Open(path, OpenMode::kReadOnly);
  ASSERT_TRUE(reader.ok());
  const size_t before = Rows(reader->get(), "PART").size();
  jet_test::Child child("writer", {path});
  ASSERT_TRUE(child.started());
  size_t seen = before;
  // Each pass opens a new cursor and counts the whole table, with saves landing in between. A read
  // that met a half-written save would fail in a move or count fewer rows than the pass before.
  while (child.Running()) {
    auto cursor = (*reader)->OpenCursor("PART");
    ASSERT_TRUE(cursor.ok()) << cursor.status().message();
    size_t n = 0;
    for (; !(*cursor)->at_end(); ++n) ASSERT_TRUE((*cursor)->MoveNext().ok());
    EXPECT_GE(n, seen);  // saves only add rows here, and a save is seen whole
    seen = n;
  }
  ASSERT_EQ(child.Wait(), 0);
  // The child may save after the last pass has counted, or end before the first, so the full 400
  // are looked for once it is done.
  EXPECT_EQ(Rows(reader->get(), "PART").size(), before + 400);
}

TEST(Write, TablesWithIndexesTheEngineCannotKeepAreReadOnly) {
  ScratchDir dir;
  const std::string path = dir.File("binary.mdb");
  TableSpec table;
  table.name = "Tagged";
  table.columns = {{"Ident", ColumnType::kLong}, {"Tag", ColumnType::kText, 16}};
  table.indexes = {{"TagIndex", {"Tag"}, false, false}};
  ASSERT_TRUE(Database::Create(path, {table}).ok());
  // No file shows the product's keys of a Binary column, and a new file cannot index one: the
  // indexed text column becomes one (both kinds keep their bytes in the variable part alike).
  {
    auto pager = Pager::Open(path, OpenMode::kReadOnly);
    ASSERT_TRUE(pager.ok());
    std::shared_ptr<Pager> shared(std::move(*pager));
    auto catalog = Catalog::Read(shared);
    ASSERT_TRUE(catalog.ok());
    const uint32_t page = catalog->FindTable("Tagged")->table_page();
    auto layout = TableLayout::Read(*shared, page, "Tagged");
    ASSERT_TRUE(layout.ok());
    // The type byte of the second column: past the page's fixed part of 0x3F bytes, 12 bytes for
    // each index and one column entry, that of Ident. The type is the first byte of an entry.
    const size_t at = static_cast<size_t>(page) * 4096 + 0x3F +
                      12 * (*layout)->real_indexes.size() + ColumnLayout::kSize * 1;
    auto bytes = jet_test::ReadFileBytes(path);
    // Makes sure the offset really points at a Text column's type before it is changed; at any
    // other place the patch would damage the definition.
    ASSERT_EQ(bytes[at], 10);  // Text
    bytes[at] = 9;             // Binary
    jet_test::WriteFileBytes(path, bytes);
  }
  // Opened only after the patch, with the pager above already closed, so the definition is read
  // with the new type.
  auto db = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok());
  auto def = (*db)->GetTable("Tagged");
  ASSERT_TRUE(def.ok());
  EXPECT_FALSE(def->writable);
  EXPECT_NE(def->read_only_reason.find("Binary"), std::string::npos) << def->read_only_reason;
  const auto before = jet_test::ReadFileBytes(path);
  // The row gives no value for Tag, and still it is refused: any new row would need an entry in
  // TagIndex, whatever its values are.
  auto refused = (*db)->Insert("Tagged", {{"Ident", Value::Int(1)}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().code(), ErrorCode::kReadOnly);
  EXPECT_NE(refused.status().message().find("TagIndex"), std::string::npos)
      << refused.status().message();
  EXPECT_EQ(jet_test::ReadFileBytes(path), before);
}

// The definition's count of each index's distinct keys follows inserts, updates, deletes and
// emptying the table, for keys that repeat, nulls, and entries found by their row.
TEST(Write, DistinctKeyCountsFollowTheEntries) {
  ScratchDir dir;
  const std::string path = dir.File("counts.mdb");
  TableSpec table;
  table.name = "Parts";
  table.columns = {{"Ident", ColumnType::kLong},
                   {"Kind", ColumnType::kText, 10},
                   {"Size", ColumnType::kInteger}};
  table.indexes = {{"PrimaryKey", {"Ident"}, true, true},
                   {"Kind", {"Kind"}, false, false},
                   {"KindSize", {"Kind", "Size"}, false, false}};
  ASSERT_TRUE(Database::Create(path, {table}).ok());
  // Each index's stored count against the distinct keys its entries hold.
  auto expect_counts = [&](const std::string& when) {
    std::vector<std::string> faults;
    const auto entries = jet_test::WalkIndexEntries(path, &faults);
    std::map<std::string, std::set<std::string>> keys;
    for (const auto& e : entries) keys[e.index].insert(e.stored.key);
    auto pager = Pager::Open(path, OpenMode::kReadOnly);
    ASSERT_TRUE(pager.ok());
    std::shared_ptr<Pager> shared(std::move(*pager));
    auto catalog = Catalog::Read(shared);
    const uint32_t page = catalog->FindTable("Parts")->table_page();
    const auto bytes = jet_test::ReadFileBytes(path);
    const char* names[] = {"PrimaryKey", "Kind", "KindSize"};
    for (size_t k = 0; k < 3; ++k) {
      // Each index has 12 bytes after the fixed part, with the count at byte 4 of them. The names
      // stand in the order the indexes were declared, so k finds both the place and the name; for
      // Kind, k is 1 and the count starts at 0x3F + 16.
      const size_t at = static_cast<size_t>(page) * 4096 + 0x3F + 12 * k + 4;
      const uint32_t stored = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                              static_cast<uint32_t>(bytes[at + 3]) << 24;
      // An index without entries is not in the map yet; the lookup adds an empty set, and so the
      // stored count must be 0.
      EXPECT_EQ(stored, keys[names[k]].size()) << when << ", index " << names[k];
    }
  };
  auto db = Database::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(db.ok());
  std::vector<RowId> rows;
  // Case does not make a new key, so "bolt" and "Bolt" share one in Kind, as the two "nut" rows
  // do. With Size alternating between 0 and 1, the six pairs in KindSize all differ.
  const char* kinds[] = {"bolt", "Bolt", "nut", nullptr, "washer", "nut"};
  for (int i = 0; i < 6; ++i) {
    auto id = (*db)->Insert("Parts", {{"Ident", Value::Int(i)},
                                      {"Kind", kinds[i] ? Value::Text(kinds[i]) : Value::Null()},
                                      {"Size", Value::Int(i % 2)}});
    ASSERT_TRUE(id.ok()) << id.status().message();
    rows.push_back(*id);
  }
  expect_counts("after the inserts");
  // The only "washer" row moves to a key that others hold, so Kind loses a key and gains none. In
  // KindSize its new pair, nut and 0, is already there from row 2.
  ASSERT_TRUE((*db)->Update("Parts", rows[4], {{"Kind", Value::Text("NUT")}}).ok());
  expect_counts("after an update to a key held already");
  // Bolt and 0 becomes bolt and 7 in KindSize: one key goes and one comes, so the count stays, and
  // Kind is not touched.
  ASSERT_TRUE((*db)->Update("Parts", rows[0], {{"Size", Value::Int(7)}}).ok());
  expect_counts("after an update of the second column");
  // Row 2 shares both its Kind key and its pair with row 4, so only the primary key's count may
  // fall. Row 3 is the only one with a null Kind, the other side of the case.
  ASSERT_TRUE((*db)->Delete("Parts", rows[2]).ok());
  ASSERT_TRUE((*db)->Delete("Parts", rows[3]).ok());
  expect_counts("after the deletes");
  ASSERT_TRUE((*db)->DeleteAll("Parts").ok());
  expect_counts("after emptying the table");
}

}  // namespace
}  // namespace jet
