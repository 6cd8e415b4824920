// Writes, one atomic save at a time as the screens make them:
//   BM_SingleInsert      inserts into the indexed step table of the small plant, and of the
//                        plant with 100,000 steps (goal: 5,000 a second or more)
//   BM_SingleUpdate      changes the indexed part of a step, one save each (the row stays, its
//                        index entry moves), in the same two plants
//   BM_SingleDelete      deletes steps one save each, in the same two plants
//   BM_EmptyAndRefill    deletes every row of the run table, then inserts 1,000 rows, each
//                        its own save
//   BM_EmptyAndRefillBulk the same with 10,000 rows as two saves, DeleteAll and InsertMany
//                        (goal: under 100 ms for the whole)
//   BM_DiskFloor         the limit a single save is measured against: a bare 4 KB write and
//                        fdatasync of one file in the same folder, one after another
//   BM_SavesAgainstFloor single saves and the floor taken turn about, with their ratio
//   BM_FloorAfterWork    the floor's write and sync when the processor first works for a
//                        while, as a save does between its syncs: what the sync alone costs then
//   BM_BareSavesAgainstFloor saves made without the table engine, through the pager, the
//                        journal and the locks as a single update's are (three pages changed),
//                        taken turn about with the floor: the share of the floor the journal's
//                        own system calls leave, whatever the engine does
//   BM_JournalCallsAgainstFloor the system calls of such a save alone, made straight to the
//                        files without the engine, taken turn about with the floor: the most
//                        any save of the journal's design can reach; and the same without
//                        checkpoints, and the record's write and sync alone
//   BM_BareSavesAfterPause the same bare saves timed after a slept and after a spun pause: what
//                        waking from an idle wait (as for a sync) adds to a save's own work
// Each iteration works on a fresh copy of the fixture in the temporary folder.
// Rates are per second of wall-clock time: a save waits for the disk, which CPU time leaves out.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jet/database.h"
#include "read/pager.h"
#include "write/save.h"

namespace {

namespace fs = std::filesystem;

std::string FreshCopy(const std::string& name, const char* fixture = "ostrevan-small.mdb") {
  const fs::path from = fs::path(OSTREVAN_SHARED_DIR) / "fixtures" / "jet4" / fixture;
  const fs::path to = fs::temp_directory_path() / ("jet_write_bench_" + name + ".mdb");
  fs::remove(to);
  fs::remove(to.string() + "-journal");
  fs::copy_file(from, to);
  fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
  return to.string();
}

// The floor's file: one 4 KB block written and synced `count` times per call.
class FloorFile {
 public:
  FloorFile() : path_(fs::temp_directory_path() / "jet_write_bench_floor") {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok_ = fd_ >= 0 && Write() && ::fsync(fd_) == 0;
  }
  ~FloorFile() {
    if (fd_ >= 0) ::close(fd_);
    fs::remove(path_);
  }
  bool ok() const { return ok_; }
  bool Sync(int count) {
    for (int i = 0; i < count && ok_; ++i) ok_ = Write() && ::fdatasync(fd_) == 0;
    return ok_;
  }

 private:
  bool Write() {
    ++block_[0];
    return ::pwrite(fd_, block_.data(), block_.size(), 0) == 4096;
  }
  fs::path path_;
  int fd_ = -1;
  bool ok_ = false;
  std::vector<char> block_ = std::vector<char>(4096, 1);
};

void BM_DiskFloor(benchmark::State& state) {
  FloorFile floor;
  for (auto _ : state) floor.Sync(1);
  if (!floor.ok()) state.SkipWithError("the write or sync failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiskFloor)->Unit(benchmark::kMicrosecond)->Iterations(5000)->UseRealTime();

// The floor's write and sync, each after `range(0)` µs of work, taken turn about with the bare
// floor, 20 of each at a time. On a virtual disk whose host looks for the next request for a
// short while after it answered one, a sync that follows the last one at once is answered
// faster than one that comes after a pause, and a save's sync always comes after one: the
// work the save does before it. Counters: the sync's own time (the work left out) after the
// pause and back to back, in µs, and their ratio.
void BM_FloorAfterWork(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto work = std::chrono::microseconds(state.range(0));
  FloorFile floor;
  Clock::duration after_work{}, back_to_back{};
  int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) {
      const auto began = Clock::now();
      floor.Sync(1);
      back_to_back += Clock::now() - began;
    }
    for (int i = 0; i < 20; ++i, ++n) {
      for (const auto until = Clock::now() + work; Clock::now() < until;) {
      }
      const auto began = Clock::now();
      floor.Sync(1);
      after_work += Clock::now() - began;
    }
  }
  if (!floor.ok()) state.SkipWithError("the write or sync failed");
  const double pause_us = std::chrono::duration<double, std::micro>(after_work).count() / n;
  const double plain_us = std::chrono::duration<double, std::micro>(back_to_back).count() / n;
  state.counters["sync_us_after_work"] = pause_us;
  state.counters["sync_us_back_to_back"] = plain_us;
  state.counters["ratio"] = plain_us / pause_us;
}
BENCHMARK(BM_FloorAfterWork)
    ->Arg(0)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->UseRealTime();

void BM_SingleInsert(benchmark::State& state) {
  const std::string path =
      state.range(0) == 0 ? FreshCopy("insert") : FreshCopy("insert_big", "ostrevan-100k.mdb");
  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  if (!db.ok()) {
    state.SkipWithError(db.status().message().c_str());
    return;
  }
  int64_t n = 0;
  for (auto _ : state) {
    auto id = (*db)->Insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", jet::Value::Int(n % 30000)},
                                                  {"OPERATION_NO", jet::Value::Int(n % 10)},
                                                  {"MACHINE_ID", jet::Value::Int(n % 10 + 1)},
                                                  {"MACHINE_TIME", jet::Value::Int(5)},
                                                  {"PART_ID", jet::Value::Int(n % 300)}});
    if (!id.ok()) {
      state.SkipWithError(id.status().message().c_str());
      return;
    }
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}
// Argument 0: the small plant; 1: the plant with 100,000 steps.
BENCHMARK(BM_SingleInsert)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5000)
    ->UseRealTime();

// The first `count` steps of the plant (the small one is first given enough of them).
std::vector<jet::RowId> Steps(jet::Database& db, size_t count) {
  std::vector<jet::RowId> ids;
  for (bool filled = false;; filled = true) {
    ids.clear();
    auto cursor = db.OpenCursor("PROCESS_PLAN_STEP");
    while (cursor.ok() && !(*cursor)->at_end() && ids.size() < count) {
      ids.push_back((*cursor)->row_id());
      if (!(*cursor)->MoveNext().ok()) break;
    }
    if (ids.size() >= count || filled) return ids;
    std::vector<jet::NamedValues> rows;
    for (size_t i = ids.size(); i < count; ++i) {
      const auto n = static_cast<int64_t>(i);
      rows.push_back({{"PROCESS_PLAN_ID", jet::Value::Int(n % 30000)},
                      {"OPERATION_NO", jet::Value::Int(n % 10)},
                      {"MACHINE_ID", jet::Value::Int(n % 10 + 1)},
                      {"MACHINE_TIME", jet::Value::Int(5)},
                      {"PART_ID", jet::Value::Int(n % 300)}});
    }
    if (!db.InsertMany("PROCESS_PLAN_STEP", rows).ok()) return {};
  }
}

constexpr int kSingleChanges = 5000;

// Makes `save_one(n)` for n = 0, 1, ... and syncs the floor, 100 of each at a time, turn about
// in each iteration, so that both meet the same load on a shared disk. Counters: saves and
// floor syncs per second, and their ratio.
template <typename SaveOne>
void TurnAboutWithFloor(benchmark::State& state, SaveOne save_one) {
  FloorFile floor;
  using Clock = std::chrono::steady_clock;
  Clock::duration in_saves{}, in_floor{};
  uint64_t n = 0;
  constexpr int kTurn = 100;
  for (auto _ : state) {
    const auto began = Clock::now();
    if (!floor.Sync(kTurn)) {
      state.SkipWithError("the floor's write or sync failed");
      return;
    }
    const auto saved = Clock::now();
    in_floor += saved - began;
    for (int i = 0; i < kTurn; ++i, ++n) {
      const jet::Status s = save_one(n);
      if (!s.ok()) {
        state.SkipWithError(s.message().c_str());
        return;
      }
    }
    in_saves += Clock::now() - saved;
  }
  const double saves = static_cast<double>(n) / std::chrono::duration<double>(in_saves).count();
  const double syncs = static_cast<double>(n) / std::chrono::duration<double>(in_floor).count();
  state.counters["saves_per_second"] = saves;
  state.counters["floor_per_second"] = syncs;
  state.counters["ratio"] = saves / syncs;
}

// Single saves in the plant with 100,000 steps (argument 0 inserts, 1 updates, 2 deletes),
// taken turn about with the disk's floor, 100 of each at a time, so that both meet the same
// load on a shared disk. Counters: saves and floor syncs per second, and their ratio (goal:
// 0.9 or more).

// A fresh copy of the plant the benchmark's argument names, opened for writing, and the first
// kSingleChanges of its steps; null (the benchmark skipped) when that fails.
std::unique_ptr<jet::Database> PlantWithSteps(benchmark::State& state, const std::string& name,
                                              std::vector<jet::RowId>* ids) {
  const std::string path =
      state.range(0) == 0 ? FreshCopy(name) : FreshCopy(name + "_big", "ostrevan-100k.mdb");
  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  if (!db.ok()) {
    state.SkipWithError(db.status().message().c_str());
    return nullptr;
  }
  *ids = Steps(**db, kSingleChanges);
  if (ids->size() < kSingleChanges) {
    state.SkipWithError("too few steps");
    return nullptr;
  }
  return std::move(*db);
}

void BM_SingleUpdate(benchmark::State& state) {
  std::vector<jet::RowId> ids;
  auto db = PlantWithSteps(state, "update", &ids);
  if (!db) return;
  size_t n = 0;
  for (auto _ : state) {
    const jet::Status s =
        db->Update("PROCESS_PLAN_STEP", ids[n % ids.size()],
                   {{"PART_ID", jet::Value::Int(static_cast<int64_t>(n * 7 % 300))}});
    if (!s.ok()) {
      state.SkipWithError(s.message().c_str());
      return;
    }
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleUpdate)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kSingleChanges)
    ->UseRealTime();

void BM_SingleDelete(benchmark::State& state) {
  std::vector<jet::RowId> ids;
  auto db = PlantWithSteps(state, "delete", &ids);
  if (!db) return;
  size_t n = 0;
  for (auto _ : state) {
    const jet::Status s = db->Delete("PROCESS_PLAN_STEP", ids[n++]);
    if (!s.ok()) {
      state.SkipWithError(s.message().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleDelete)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kSingleChanges)
    ->UseRealTime();

void BM_EmptyAndRefill(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string path = FreshCopy("refill");
  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  if (!db.ok()) {
    state.SkipWithError(db.status().message().c_str());
    return;
  }
  auto fill = [&] {
    for (int i = 0; i < rows; ++i) {
      auto id = (*db)->Insert("FINAL", {{"PROCESS_PLAN_ID", jet::Value::Int(100 + i % 900)},
                                        {"OPERATION_NO", jet::Value::Int(i % 10)},
                                        {"MACHINE_ID", jet::Value::Int(i % 10 + 1)},
                                        {"MACHINE_TIME", jet::Value::Int(7)},
                                        {"CELL_ID", jet::Value::Int(2)},
                                        {"PART_ID", jet::Value::Int(i % 10)}});
      if (!id.ok()) return false;
    }
    return true;
  };
  if (!fill()) {
    state.SkipWithError("refill failed");
    return;
  }
  for (auto _ : state) {
    auto cursor = (*db)->OpenCursor("FINAL");
    while (cursor.ok() && !(*cursor)->at_end()) {
      if (!(*db)->Delete("FINAL", (*cursor)->row_id()).ok()) break;
      (void)(*cursor)->MoveNext();
    }
    if (!fill()) {
      state.SkipWithError("refill failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * rows * 2);
}
BENCHMARK(BM_EmptyAndRefill)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The same as two saves: DeleteAll, then InsertMany of the 10,000 rows.
void BM_EmptyAndRefillBulk(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string path = FreshCopy("refill_bulk");
  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  if (!db.ok()) {
    state.SkipWithError(db.status().message().c_str());
    return;
  }
  std::vector<jet::NamedValues> batch;
  for (int i = 0; i < rows; ++i) {
    batch.push_back({{"PROCESS_PLAN_ID", jet::Value::Int(100 + i % 900)},
                     {"OPERATION_NO", jet::Value::Int(i % 10)},
                     {"MACHINE_ID", jet::Value::Int(i % 10 + 1)},
                     {"MACHINE_TIME", jet::Value::Int(7)},
                     {"CELL_ID", jet::Value::Int(2)},
                     {"PART_ID", jet::Value::Int(i % 10)}});
  }
  if (!(*db)->InsertMany("FINAL", batch).ok()) {
    state.SkipWithError("refill failed");
    return;
  }
  for (auto _ : state) {
    if (!(*db)->DeleteAll("FINAL").ok() || !(*db)->InsertMany("FINAL", batch).ok()) {
      state.SkipWithError("refill failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_EmptyAndRefillBulk)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

void BM_SavesAgainstFloor(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const char* names[] = {"paired_insert", "paired_update", "paired_delete"};
  auto opened =
      jet::Database::Open(FreshCopy(names[kind], "ostrevan-100k.mdb"), jet::OpenMode::kReadWrite);
  if (!opened.ok()) {
    state.SkipWithError(opened.status().message().c_str());
    return;
  }
  std::unique_ptr<jet::Database> db = std::move(*opened);
  const std::vector<jet::RowId> ids = Steps(*db, kSingleChanges);
  TurnAboutWithFloor(state, [&](uint64_t n) -> jet::Status {
    if (kind == 0) {
      const auto v = static_cast<int64_t>(n);
      return db
          ->Insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", jet::Value::Int(v % 30000)},
                                         {"OPERATION_NO", jet::Value::Int(v % 10)},
                                         {"MACHINE_ID", jet::Value::Int(v % 10 + 1)},
                                         {"MACHINE_TIME", jet::Value::Int(5)},
                                         {"PART_ID", jet::Value::Int(v % 300)}})
          .status();
    }
    if (kind == 1) {
      return db->Update("PROCESS_PLAN_STEP", ids[n % ids.size()],
                        {{"PART_ID", jet::Value::Int(static_cast<int64_t>(n * 7 % 300))}});
    }
    return db->Delete("PROCESS_PLAN_STEP", ids[n % ids.size()]);
  });
}
BENCHMARK(BM_SavesAgainstFloor)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSingleChanges / 100)
    ->UseRealTime();

// A scratch file of 500 pages opened for writing, and a save that changes three of its pages,
// some 1,000 bytes of each, as a single update in the 100,000-step plant does (its journal
// record is about 3 KB); the pages are spread over the file, which fits in the pager's cache, so
// that pages are read from the file about as seldom as a save in the plant reads them. The
// pager, the save and the journal run as the database's own save runs them; only the table
// engine that finds the bytes to change is left out.
class BareSaves {
 public:
  static constexpr uint32_t kFilePages = 500;
  BareSaves() : path_(fs::temp_directory_path() / "jet_write_bench_bare.mdb") {
    Remove();
    const std::string page(jet::kPageSize, '\0');
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    for (uint32_t p = 0; out != nullptr && p < kFilePages; ++p)
      std::fwrite(page.data(), 1, page.size(), out);
    if (out != nullptr) std::fclose(out);
    auto opened = jet::Pager::Open(path_.string(), jet::OpenMode::kReadWrite);
    if (opened.ok())
      pager_ = std::move(*opened);
    else
      status_ = opened.status();
  }
  ~BareSaves() {
    pager_.reset();
    Remove();
  }
  const jet::Status& status() const { return status_; }

  jet::Status SaveOnce(uint64_t n) {
    jet::Pager& pager = *pager_;
    JET_RETURN_IF_ERROR(pager.locks().LockWriterForSave(std::chrono::seconds(10)));
    jet::Status s = pager.BeginSave();
    if (s.ok()) {
      jet::Save save(jet::kPageSize, pager.page_count(),
                     [&pager](uint32_t page, std::string* out) -> jet::Status {
                       auto ref = pager.Read(page);
                       if (!ref.ok()) return ref.status();
                       out->assign(reinterpret_cast<const char*>((*ref)->bytes), jet::kPageSize);
                       return jet::Status::Ok();
                     });
      for (uint32_t k = 0; k < 3 && s.ok(); ++k) {
        const uint32_t page = 1 + static_cast<uint32_t>((n * 7 + k * 211) % (kFilePages - 1));
        std::string bytes;
        s = save.Read(page, &bytes);
        const size_t at = (n * 13 + k * 977) % (jet::kPageSize - 1000);
        for (size_t i = 0; i < 1000; ++i) bytes[at + i] = static_cast<char>(n + i + k);
        if (s.ok()) s = save.Write(page, bytes);
      }
      uint64_t counter = 0;
      if (s.ok()) s = save.Commit(pager.fd(), &pager.journal(), &pager.locks(), &counter);
      if (s.ok()) s = pager.AfterOwnSave(counter, save.changed(), save.page_count());
    }
    pager.EndSave();
    pager.locks().UnlockWriter();
    return s;
  }

 private:
  void Remove() {
    fs::remove(path_);
    fs::remove(path_.string() + "-journal");
  }
  fs::path path_;
  std::unique_ptr<jet::Pager> pager_;
  jet::Status status_ = jet::Status::Ok();
};

// The bare saves taken turn about with the floor: the share of the floor the journal's own
// path leaves, whatever the table engine does.
void BM_BareSavesAgainstFloor(benchmark::State& state) {
  BareSaves bare;
  if (!bare.status().ok()) {
    state.SkipWithError(bare.status().message().c_str());
    return;
  }
  TurnAboutWithFloor(state, [&bare](uint64_t n) { return bare.SaveOnce(n); });
}
BENCHMARK(BM_BareSavesAgainstFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSingleChanges / 100)
    ->UseRealTime();

// The system calls of a single save of three pages and nothing else, made straight to the
// files: the writer lock, the two looks that tell whether the journal or the file changed, the
// journal's header and the space past its last record, the record (2,200 bytes, an update's
// mean in the 100,000-step plant) written and synced, the header, three pages of the file, the
// header again, the unlock; and when the log holds 1 MB, the checkpoint's sync of the file and
// the next record synced with the header. No engine builds the pages, so the share of the floor
// this leaves is the most any save of this journal's design can reach on this disk.
// Leaving parts out shows what each costs: kNoCheckpoints starts the log again without syncing
// the file (as a log that never fills would), kRecordOnly makes only the lock, the record's
// write and sync, and the unlock: the least a save synced once can do.
class JournalCallsOnly {
 public:
  enum Calls { kAll, kNoCheckpoints, kRecordOnly };
  static constexpr uint32_t kFilePages = 660;  // the 100,000-step plant's file
  static constexpr uint64_t kFirstRecord = 4096, kCapacity = 1 << 20;
  static constexpr size_t kRecord = 2200;
  explicit JournalCallsOnly(Calls calls)
      : calls_(calls),
        path_(fs::temp_directory_path() / "jet_write_bench_calls.mdb"),
        journal_path_(path_.string() + "-journal") {
    db_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    journal_ = ::open(journal_path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok_ = db_ >= 0 && journal_ >= 0;
    for (uint32_t p = 0; ok_ && p < kFilePages; ++p)
      ok_ = Write(db_, page_.data(), 4096, p * 4096ull);
    for (uint64_t at = 0; ok_ && at < kCapacity; at += 4096)
      ok_ = Write(journal_, page_.data(), 4096, at);
    ok_ = ok_ && ::fsync(db_) == 0 && ::fsync(journal_) == 0;
  }
  ~JournalCallsOnly() {
    if (db_ >= 0) ::close(db_);
    if (journal_ >= 0) ::close(journal_);
    fs::remove(path_);
    fs::remove(journal_path_);
  }
  bool ok() const { return ok_; }

  jet::Status SaveOnce(uint64_t n) {
    const bool all = calls_ != kRecordOnly;
    bool ok = Lock(F_WRLCK);
    struct statx seen {};
    constexpr unsigned kAsked = STATX_TYPE | STATX_NLINK | STATX_INO | STATX_SIZE;
    if (all) {
      ok = ok && ::statx(AT_FDCWD, journal_path_.c_str(), 0, kAsked, &seen) == 0;
      ok = ok && ::statx(db_, "", AT_EMPTY_PATH, kAsked, &seen) == 0;
      ok = ok && ::pread(journal_, header_, sizeof header_, 0) == sizeof header_;
      ok = ok && ::pread(journal_, record_.data(), 40, end_) == 40;
    }
    bool first = false;
    if (end_ + kRecord > kCapacity) {
      first = calls_ == kAll;
      if (first) ok = ok && ::fdatasync(db_) == 0;
      end_ = kFirstRecord;
    }
    ++record_[0];
    if (first) {
      ok = ok && Write(journal_, record_.data(), kRecord, end_) &&
           Write(journal_, header_, sizeof header_, 0) && ::fdatasync(journal_) == 0;
    } else {
      struct iovec part = {record_.data(), kRecord};
      ok = ok && ::pwritev2(journal_, &part, 1, static_cast<off_t>(end_), RWF_DSYNC) ==
                     static_cast<ssize_t>(kRecord);
    }
    end_ += kRecord;
    if (all) {
      ok = ok && Write(journal_, header_, sizeof header_, 0);
      for (uint32_t k = 0; k < 3 && ok; ++k) {
        const uint64_t page = 1 + (n * 7 + k * 211) % (kFilePages - 1);
        ok = Write(db_, page_.data(), 4096, page * 4096);
      }
      ok = ok && Write(journal_, header_, sizeof header_, 0);
    }
    ok = ok && Lock(F_UNLCK);
    return ok ? jet::Status::Ok() : jet::Status(jet::ErrorCode::kIo, "a system call failed");
  }

 private:
  static bool Write(int fd, const void* data, size_t n, uint64_t at) {
    return ::pwrite(fd, data, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
  }
  bool Lock(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 1ll << 40;
    range.l_len = 2;
    return ::fcntl(db_, F_OFD_SETLK, &range) == 0;
  }
  Calls calls_;
  fs::path path_;
  std::string journal_path_;
  int db_ = -1, journal_ = -1;
  bool ok_ = false;
  uint64_t end_ = kFirstRecord;
  char header_[104] = {};
  std::vector<char> page_ = std::vector<char>(4096, 0);
  std::vector<char> record_ = std::vector<char>(kRecord, 0);
};

// Argument: 0 every call, 1 no checkpoints, 2 the record alone (JournalCallsOnly::Calls).
void BM_JournalCallsAgainstFloor(benchmark::State& state) {
  JournalCallsOnly calls(static_cast<JournalCallsOnly::Calls>(state.range(0)));
  if (!calls.ok()) {
    state.SkipWithError("the files could not be made");
    return;
  }
  TurnAboutWithFloor(state, [&calls](uint64_t n) { return calls.SaveOnce(n); });
}
BENCHMARK(BM_JournalCallsAgainstFloor)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSingleChanges / 100)
    ->UseRealTime();

// The bare saves' own time when each follows a pause of `range(0)` µs, 20 saves after a slept
// pause (the processor idles, as it does while a save waits for its sync) and 20 after a spun
// one (it stays busy), turn about. Run on a file in memory
// (TMPDIR on tmpfs) it shows what waking after an idle wait adds to the work between two syncs.
// Counters: the save's time after a slept and after a spun pause, in µs, and their ratio.
void BM_BareSavesAfterPause(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  BareSaves bare;
  if (!bare.status().ok()) {
    state.SkipWithError(bare.status().message().c_str());
    return;
  }
  const auto pause = std::chrono::microseconds(state.range(0));
  Clock::duration after_sleep{}, after_spin{};
  uint64_t n = 0, turns = 0;
  for (auto _ : state) {
    for (int sleeping = 0; sleeping < 2; ++sleeping) {
      for (int i = 0; i < 20; ++i, ++n) {
        if (sleeping != 0) {
          std::this_thread::sleep_for(pause);
        } else {
          for (const auto until = Clock::now() + pause; Clock::now() < until;) {
          }
        }
        const auto began = Clock::now();
        const jet::Status s = bare.SaveOnce(n);
        (sleeping != 0 ? after_sleep : after_spin) += Clock::now() - began;
        if (!s.ok()) {
          state.SkipWithError(s.message().c_str());
          return;
        }
      }
    }
    turns += 20;
  }
  const double slept_us = std::chrono::duration<double, std::micro>(after_sleep).count() / turns;
  const double spun_us = std::chrono::duration<double, std::micro>(after_spin).count() / turns;
  state.counters["save_us_after_sleep"] = slept_us;
  state.counters["save_us_after_spin"] = spun_us;
  state.counters["ratio"] = slept_us / spun_us;
}
BENCHMARK(BM_BareSavesAfterPause)
    ->Arg(130)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSingleChanges / 40)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
