// The journal; see journal.h for the protocol and the layout.
#include "journal/journal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "journal/file_measure.h"
#include "journal/io_fault.h"
#include "journal/page_changes.h"
#include "platform/file_system.h"
#include "util/coding.h"
#include "util/invariant.h"

namespace jet {

namespace {

using F = JournalFormat;
constexpr size_t kHeaderSize = F::kHeaderSize;
constexpr size_t kSumsPerPage = RecordHead::kSumsPerPage;
constexpr uint64_t kFirstRecord = F::kFirstRecord;
constexpr uint32_t kIdle = F::kIdle;
constexpr uint32_t kApplying = F::kApplying;
constexpr uint64_t kCapacity = F::kCapacity;

uint64_t Fnv(const char* data, size_t n, uint64_t h = kChecksumSeed) {
  return Checksum64(data, n, h);
}

using platform::FileHandle;
using platform::kNoFile;

Status IoError(const std::string& path, const char* what, platform::Error error) {
  return Status(ErrorCode::kIo, path + ": cannot " + what + ": " + platform::ErrorText(error));
}

Status WriteAll(FileHandle fd, const char* data, size_t n, uint64_t at, const std::string& path) {
  if (platform::Error e = platform::WriteAt(fd, data, n, at)) return IoError(path, "write", e);
  return Status::Ok();
}

// Reads up to n bytes; returns how many were there.
Result<size_t> ReadSome(FileHandle fd, char* data, size_t n, uint64_t at, const std::string& path) {
  size_t done = 0;
  if (platform::Error e = platform::ReadAt(fd, data, n, at, &done)) return IoError(path, "read", e);
  return done;
}

std::string* boot_override = nullptr;

// The running system's boot; empty where it cannot be told (then every open plays the records
// back, as after a power loss).
const std::string& BootId() {
  if (boot_override != nullptr) return *boot_override;
  return platform::BootId();
}

uint64_t NewSalt() {
  std::random_device device;
  const uint64_t clock =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (static_cast<uint64_t>(device()) << 32 ^ device()) ^ clock;
}

Result<FileIdentity> Stat(FileHandle fd) {
  auto measured = MeasureWithoutTimes(fd);
  if (!measured.ok())
    return Status(ErrorCode::kIo, "the database file: " + measured.status().message());
  return *measured;
}

Result<uint64_t> JournalSize(FileHandle fd, const std::string& path) {
  auto measured = MeasureWithoutTimes(fd);
  if (!measured.ok()) return Status(ErrorCode::kIo, path + ": " + measured.status().message());
  return measured->size;
}

}  // namespace

void Journal::OverrideBootIdForTest(const std::string& id) {
  static std::string held;
  held = id;
  boot_override = &held;
}

std::string Journal::PathFor(const std::string& database_path) {
  return ResolvedPath(database_path) + "-journal";
}

Result<std::unique_ptr<Journal>> Journal::Open(const std::string& database_path, bool writable) {
  std::unique_ptr<Journal> journal(new Journal(PathFor(database_path), kNoFile, writable));
  JET_RETURN_IF_ERROR(journal->OpenAtPath(false));
  return journal;
}

Status Journal::OpenAtPath(bool create) {
  // Without blocking: a FIFO by the journal's name must not stop the open.
  using platform::Access;
  const Access access = !writable_ ? Access::kRead
                        : create   ? Access::kReadWriteCreate
                                   : Access::kReadWrite;
  FileHandle fd = kNoFile;
  if (platform::Error e = platform::Open(path_, access, &fd)) {
    if (platform::IsNotFound(e) && !create) return Status::Ok();
    // A handle that only reads does without a journal it may not open.
    if (!writable_) return Status::Ok();
    return IoError(path_, create ? "make the journal" : "open the journal", e);
  }
  platform::FileInfo info;
  if (platform::MeasureWithoutTimes(fd, &info) != 0 || !info.regular) {
    platform::Close(fd);
    return Status(ErrorCode::kNotADatabase, path_ +
                                                ": the journal's name is taken by something "
                                                "that is not a regular file");
  }
  fd_ = fd;
  fd_device_ = DeviceSeen(info.device);
  fd_inode_ = info.id;
  return Status::Ok();
}

Journal::~Journal() { platform::Close(fd_); }

Result<bool> Journal::Follow() {
  auto at_path = MeasurePathWithoutTimes(path_);
  if (!at_path.ok() && at_path.status().code() != ErrorCode::kNotFound) {
    return Status(ErrorCode::kIo, path_ + ": " + at_path.status().message());
  }
  if (fd_ != kNoFile) {
    if (at_path.ok() && at_path->device == fd_device_ && at_path->inode == fd_inode_) {
      return false;
    }
    platform::Close(fd_);
    fd_ = kNoFile;
  } else if (!at_path.ok()) {
    return false;
  }
  reserved_ = false;
  current_.reset();
  snapshot_.reset();
  JET_RETURN_IF_ERROR(OpenAtPath(false));
  return true;
}

Result<bool> Journal::ReadHeader(Header* out, bool* torn) {
  *out = Header();
  if (torn != nullptr) *torn = false;
  if (fd_ == kNoFile) return false;
  char b[kHeaderSize];
  auto got = ReadSome(fd_, b, kHeaderSize, 0, path_);
  if (!got.ok()) return got.status();
  if (*got < kHeaderSize) return false;
  if (std::memcmp(b, F::kMagic, F::kMagicSize) == 0) {
    out->version = 3;
  } else if (std::memcmp(b, F::kOldMagic, F::kMagicSize) == 0) {
    out->version = 2;
  } else {
    return false;
  }
  if (Fnv(b, F::kHeaderChecksumOffset) != GetU64(AsBytes(b + F::kHeaderChecksumOffset))) {
    // Read while a writer rewrote it, or damaged.
    if (torn != nullptr) *torn = true;
    return false;
  }
  out->counter = GetU64(AsBytes(b + F::kCounterOffset));
  out->salt = GetU64(AsBytes(b + F::kSaltOffset));
  out->state = GetU32(AsBytes(b + F::kStateOffset));
  out->page_size = GetU32(AsBytes(b + F::kPageSizeOffset));
  out->end = GetU64(AsBytes(b + F::kEndOffset));
  out->db.size = GetU64(AsBytes(b + F::kDatabaseSizeOffset));
  out->db.device = GetU64(AsBytes(b + F::kDeviceOffset));
  out->db.inode = GetU64(AsBytes(b + F::kInodeOffset));
  const std::string boot(b + F::kBootOffset, F::kBootSize);
  out->boot = boot == std::string(F::kBootSize, '\0') ? std::string() : boot;
  return true;
}

Status Journal::WriteHeader(const Header& h) {
  // Only this build's journal is written: a log of an older one is started afresh first.
  JET_INVARIANT(h.version == 3);
  JET_INVARIANT(h.end >= kFirstRecord);
  char b[kHeaderSize] = {};
  std::memcpy(b, F::kMagic, F::kMagicSize);
  PutU64(AsBytes(b + F::kCounterOffset), h.counter);
  PutU64(AsBytes(b + F::kSaltOffset), h.salt);
  PutU32(AsBytes(b + F::kStateOffset), h.state);
  PutU32(AsBytes(b + F::kPageSizeOffset), h.page_size);
  PutU64(AsBytes(b + F::kEndOffset), h.end);
  PutU64(AsBytes(b + F::kDatabaseSizeOffset), h.db.size);
  if (h.boot.size() == F::kBootSize) std::memcpy(b + F::kBootOffset, h.boot.data(), F::kBootSize);
  PutU64(AsBytes(b + F::kDeviceOffset), h.db.device);
  PutU64(AsBytes(b + F::kInodeOffset), h.db.inode);
  PutU64(AsBytes(b + F::kHeaderChecksumOffset), Fnv(b, F::kHeaderChecksumOffset));
  if (IoFails(IoStep::kJournalHeaderWrite)) {
    return IoError(path_, "write the header", platform::DiskFailure());
  }
  return WriteAll(fd_, b, kHeaderSize, 0, path_);
}

// Forgets the records: a new salt, so that none of them is read again, and the log empty.
Status Journal::StartAfresh(Header* h) {
  h->version = 3;
  h->salt = NewSalt();
  h->end = kFirstRecord;
  h->state = kIdle;
  auto size = JournalSize(fd_, path_);
  // A log a large save made longer gives the space back.
  if (size.ok() && *size > kCapacity) {
    if (platform::Error e = platform::Resize(fd_, kCapacity)) return IoError(path_, "shorten", e);
  }
  return Status::Ok();
}

// The log's space written once with zeros: a record then overwrites bytes the file has, and the
// sync after it carries data only. A record that makes the file longer costs the file system a
// change of its own records at every sync, which takes about as long again.
Status Journal::Reserve() {
  if (reserved_) return Status::Ok();
  auto size = JournalSize(fd_, path_);
  if (!size.ok()) return size.status();
  reserved_ = *size >= kCapacity;
  if (reserved_) return Status::Ok();
  const std::string zeros(64 * 1024, '\0');
  for (uint64_t at = *size; at < kCapacity;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), kCapacity - at));
    JET_RETURN_IF_ERROR(WriteAll(fd_, zeros.data(), n, static_cast<uint64_t>(at), path_));
    at += n;
  }
  reserved_ = true;
  return Status::Ok();
}

Result<uint64_t> Journal::ReadCounter() {
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  return h.counter;
}

Result<Journal::State> Journal::ReadState() {
  Header h;
  bool torn = false;
  auto got = ReadHeader(&h, &torn);
  if (!got.ok()) return got.status();
  return State{h.counter, torn || (*got && h.state == kApplying)};
}

struct Journal::Record {
  // size_before is the file's size when the save began (0 in an older build's record): what
  // the record expects of the file. The play-back goes by the pages: a file shrunk after its
  // saves went in still fits them.
  RecordHead head;
  std::string sums;  // kSumsPerPage bytes a page; empty in an older build's record
  std::string changes;
  uint64_t next = 0;  // where the record after it begins
};

Result<RecordFound> Journal::ReadRecord(const Header& h, uint64_t at, uint64_t journal_size,
                                        Record* out) {
  const bool old = h.version < 3;
  const size_t head_size = RecordHead::SizeOf(old);
  if (journal_size != 0 && at + head_size > journal_size) return RecordFound::kNone;
  char head[RecordHead::kSize];
  auto read = ReadSome(fd_, head, head_size, at, path_);
  if (!read.ok()) return read.status();
  if (*read != head_size || !DecodeRecordHead(head, old, h.salt, &out->head)) {
    return RecordFound::kNone;
  }
  if (journal_size == 0) {
    // Measured only now: most looks find no record, and a save looks once.
    auto size = JournalSize(fd_, path_);
    if (!size.ok()) return size.status();
    journal_size = *size;
    if (at + head_size > journal_size) return RecordFound::kNone;
  }
  const uint64_t length = out->head.length;
  const uint64_t sums = out->head.SumsSize(old);
  const uint64_t room = journal_size - at - head_size;
  if (out->head.pages > F::kMaxPagesInRecord || length > room || sums > room - length) {
    return RecordFound::kCut;
  }
  out->sums.assign(sums, '\0');
  out->changes.assign(length, '\0');
  read = ReadSome(fd_, out->sums.data(), sums, at + head_size, path_);
  if (!read.ok()) return read.status();
  if (*read != sums) return RecordFound::kCut;
  read = ReadSome(fd_, out->changes.data(), length, at + head_size + sums, path_);
  if (!read.ok()) return read.status();
  if (*read != length) return RecordFound::kCut;
  const uint64_t stored = GetU64(AsBytes(head + RecordHead::ChecksumOffset(old)));
  if (RecordChecksum(head, old, out->sums, out->changes) != stored) return RecordFound::kTorn;
  out->next = at + head_size + sums + length;
  JET_INVARIANT(out->next <= journal_size);  // a record ends within the log
  return RecordFound::kWhole;
}

Result<bool> Journal::HoldsUncountedRecord(const Header& h) {
  Record record;
  auto found = ReadRecord(h, h.end, 0, &record);
  if (!found.ok()) return found.status();
  return *found == RecordFound::kWhole;
}

bool Journal::Wipe(uint64_t at) {
  const char zeros[RecordHead::kSize] = {};
  const bool wiped = !IoFails(IoStep::kJournalWipe) &&
                     WriteAll(fd_, zeros, RecordHead::kSize, at, path_).ok() &&
                     platform::Sync(fd_) == 0;
  if (!wiped) untrusted_ = true;
  return wiped;
}

std::string Journal::database_path() const {
  return path_.substr(0, path_.size() - std::string_view("-journal").size());
}

Status Journal::NotThisFilesJournal(const std::string& why) const {
  return Status(ErrorCode::kCorrupt,
                database_path() + ": the journal beside it, " + path_ +
                    ", does not belong to this file: " + why +
                    ". Neither file was changed. If this file was put in place of the one the "
                    "journal was made for (a restored backup, another database), move the "
                    "journal away; if the journal was copied or moved without its file, put "
                    "it back beside that file");
}

Result<bool> Journal::IsApplying() {
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  return Applying(h, *got);
}

Result<bool> Journal::Applying(const Header& h, bool read) {
  if (!read) return false;
  if (h.state == kApplying) return true;
  return HoldsUncountedRecord(h);
}

Result<bool> Journal::BeginSave(const FileIdentity& database, uint64_t* counter) {
  snapshot_.reset();
  auto snapshot = std::make_unique<Snapshot>();
  auto got = ReadHeader(&snapshot->header);
  if (!got.ok()) return got.status();
  snapshot->read = *got;
  snapshot->database = database;
  *counter = snapshot->header.counter;
  auto applying = Applying(snapshot->header, *got);
  if (!applying.ok() || *applying) return applying;
  snapshot_ = std::move(snapshot);
  return false;
}

Result<bool> Journal::MayNeedPlayBack(FileHandle database_fd) {
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  if (!*got) return false;
  if (h.state == kApplying) return true;
  // After a restart the header's end is not trusted: the header is written after the record's
  // sync, so the disk may hold a record (and part of its pages in the file) it does not count.
  if (h.boot.empty() || h.boot != BootId()) return true;
  auto uncounted = HoldsUncountedRecord(h);
  if (!uncounted.ok() || *uncounted) return uncounted;
  if (h.end <= kFirstRecord) return false;
  auto now = Stat(database_fd);
  if (!now.ok()) return now.status();
  return !(*now == h.db);
}

namespace {

// The PageSums of every page `changes` changes, in their order, from the pages as `database`
// holds them now (zeros past its end).
Status SumsFromFile(std::string_view changes, uint32_t pages, size_t page_size, FileHandle database,
                    std::string* sums) {
  std::vector<std::pair<std::string, std::string>> touched;  // before and after, in order
  std::vector<uint32_t> numbers;
  Status failed = Status::Ok();
  JET_RETURN_IF_ERROR(ForEachPageChange(
      changes, pages, page_size, [&](uint32_t page, size_t offset, std::string_view bytes) {
        if (numbers.empty() || numbers.back() != page) {
          numbers.push_back(page);
          std::string before(page_size, '\0');
          auto read = ReadSome(database, before.data(), page_size, uint64_t{page} * page_size,
                               "the database file");
          if (!read.ok()) failed = read.status();
          touched.emplace_back(before, before);
        }
        std::memcpy(touched.back().second.data() + offset, bytes.data(), bytes.size());
      }));
  JET_RETURN_IF_ERROR(failed);
  for (const auto& [before, after] : touched) {
    const PageSums sum = SumPage(before, after);
    char bytes[kSumsPerPage];
    PutU64(AsBytes(bytes), sum.before);
    PutU64(AsBytes(bytes + 8), sum.after);
    sums->append(bytes, kSumsPerPage);
  }
  return Status::Ok();
}

}  // namespace

Result<uint64_t> Journal::Append(std::string_view changes, uint32_t pages, size_t page_size,
                                 uint64_t new_size, FileHandle database_fd, Status* trouble,
                                 std::string_view sums) {
  if (!writable_) return Status(ErrorCode::kReadOnly, path_ + ": journal opened read-only");
  if (untrusted_) {
    return Status(ErrorCode::kIo, path_ +
                                      ": a record whose sync failed could not be wiped; "
                                      "open the file again to write");
  }
  // What BeginSave read serves this one Append: the header changes with it.
  const std::unique_ptr<Snapshot> snapshot = std::move(snapshot_);
  after_.reset();
  const bool made_now = fd_ == kNoFile;  // BeginSave found no journal to read
  if (made_now) {
    JET_RETURN_IF_ERROR(OpenAtPath(true));
    // The journal's name must reach the disk no later than its first record: on some file
    // systems a file's own sync does not carry its new name in the folder.
    if (!IoFails(IoStep::kJournalFolderSync)) platform::SyncFolderOf(path_);
  }
  current_ = std::make_unique<Header>();
  Header& h = *current_;
  Result<bool> got = false;
  if (snapshot && !made_now) {
    h = snapshot->header;
    got = snapshot->read;
  } else {
    got = ReadHeader(&h);
    if (!got.ok()) return got.status();
  }
  auto now = snapshot ? Result<FileIdentity>(snapshot->database) : Stat(database_fd);
  if (!now.ok()) return now.status();
  // A new salt must reach the disk no later than the first record that carries it.
  bool new_salt = false;
  if (!*got || h.page_size != page_size) {
    h = Header();
    h.page_size = static_cast<uint32_t>(page_size);
    JET_RETURN_IF_ERROR(StartAfresh(&h));
    new_salt = true;
  } else if (h.end > kFirstRecord && (h.version < 3 || !(*now == h.db))) {
    // Records every one of which is in the file (a save still going in was completed before
    // the save began), but in a log this build does not append to, or of a file someone
    // changed since without the journal: the file as it is goes onto the disk, and the log
    // starts afresh.
    if (platform::Error e = platform::Sync(database_fd)) {
      return IoError(path_, "sync the database file", e);
    }
    JET_RETURN_IF_ERROR(StartAfresh(&h));
    new_salt = true;
  } else if (h.version < 3) {
    JET_RETURN_IF_ERROR(StartAfresh(&h));
    new_salt = true;
  }
  JET_RETURN_IF_ERROR(Reserve());
  std::string computed;
  if (sums.empty()) {
    JET_RETURN_IF_ERROR(SumsFromFile(changes, pages, page_size, database_fd, &computed));
    sums = computed;
  }
  if (sums.size() != uint64_t{pages} * kSumsPerPage) {
    return Status(ErrorCode::kCorrupt, path_ + ": a save's page sums do not match its pages");
  }
  const size_t size = RecordHead::kSize + sums.size() + changes.size();
  if (h.end > kFirstRecord && h.end + size > kCapacity) {
    // The log is full: the file gets every save so far onto the disk, and the log starts again.
    if (platform::Error e = platform::Sync(database_fd)) {
      return IoError(path_, "sync the database file", e);
    }
    JET_RETURN_IF_ERROR(StartAfresh(&h));
    new_salt = true;
  }
  // The record's head and its sums, one buffer; the changes follow them.
  RecordHead record;
  record.pages = pages;
  record.salt = h.salt;
  record.size_after = new_size;
  record.length = changes.size();
  record.size_before = now->size;
  std::string head(RecordHead::kSize, '\0');
  EncodeRecordHead(record, sums, changes, head.data());
  head.append(sums);
  // A record ends within the log: only the first of a log may make it longer.
  JET_INVARIANT(h.end >= kFirstRecord);
  JET_INVARIANT(h.end == kFirstRecord || h.end + size <= kCapacity);
  // Not made: the record, whole or in part, is wiped so that no one ever plays it. When even
  // that cannot be made sure of, the record may be whole where the next open reads it (the
  // page cache holds what a failed write or sync left), and no one can say whether the save
  // will be in the file.
  auto not_made = [&](const Status& failed) {
    const bool wiped = Wipe(h.end);
    current_.reset();  // `h` with it
    if (!wiped) {
      return Status(ErrorCode::kUncertain,
                    failed.message() +
                        ", and the record could not be wiped either: the save may be in the "
                        "file or not (the next open of the file completes it if the disk holds "
                        "its record whole); open the file again to see which");
    }
    return Status(failed.code(), failed.message() + "; the save is not made");
  };
  // A new salt reaches the disk no later than the first record that carries it: only the
  // first record of a log is written with the header.
  JET_INVARIANT(!new_salt || h.end == kFirstRecord);
  const bool write_fails = IoFails(IoStep::kJournalRecordWrite);
  if (h.end == kFirstRecord) {
    // The first record of a log: the header with the log's salt goes to the disk with it, so
    // that a record is never read under a salt the disk does not hold.
    if (write_fails) return not_made(IoError(path_, "write the journal", platform::DiskFailure()));
    if (platform::Error e = platform::WriteAt(fd_, head.data(), head.size(), h.end)) {
      return not_made(IoError(path_, "write the journal", e));
    }
    if (platform::Error e =
            platform::WriteAt(fd_, changes.data(), changes.size(), h.end + head.size())) {
      return not_made(IoError(path_, "write the journal", e));
    }
    if (new_salt) {
      if (Status written = WriteHeader(h); !written.ok()) return not_made(written);
    }
    const platform::Error synced =
        IoFails(IoStep::kJournalSync) ? platform::DiskFailure() : platform::Sync(fd_);
    if (synced != 0) return not_made(IoError(path_, "sync the journal", synced));
  } else {
    // Any later record: its own bytes alone go to the disk, not the header's block, which every
    // save rewrites and the background writeback carries (see platform::WriteDurably). A fault
    // acted out here leaves the bytes written, as a failed durable write leaves them in the
    // page cache.
    platform::Error failed =
        write_fails ? platform::DiskFailure() : platform::WriteDurably(fd_, head, changes, h.end);
    if (failed == 0 && IoFails(IoStep::kJournalSync)) failed = platform::DiskFailure();
    if (failed != 0) return not_made(IoError(path_, "write and sync the journal", failed));
  }
  // The save is made. The header says so only now, so that a crash before never leaves a
  // header that counts a record the disk may not hold. A writer that dies before this line, or
  // a header that cannot be written, leaves a whole record past the header's end: it is played
  // back by the next handle that looks (HoldsUncountedRecord).
  if (snapshot) {
    // The file once its pages are in: the save only ever makes it longer.
    after_ = std::make_unique<FileIdentity>(snapshot->database);
    after_->size = std::max(after_->size, new_size);
  }
  const uint64_t record_at = h.end;
  h.state = kApplying;
  ++h.counter;
  h.end += size;
  if (Status written = WriteHeader(h); !written.ok()) {
    h.end = record_at;
    *trouble = written;
  }
  return h.counter;
}

Status Journal::EndApply(FileHandle database_fd) {
  const std::unique_ptr<FileIdentity> after = std::move(after_);
  if (!current_) return Status::Ok();
  JET_INVARIANT(current_->state == kApplying);  // the header of the save Append made
  auto now = after ? Result<FileIdentity>(*after) : Stat(database_fd);
  if (!now.ok()) return now.status();
  current_->state = kIdle;
  current_->db = *now;
  current_->boot = BootId();
  // Written, not synced: other handles read it from memory, and after a power loss the header
  // is not trusted but the records past it are read (MayNeedPlayBack).
  Status s = WriteHeader(*current_);
  current_.reset();
  return s;
}

Result<bool> Journal::AllRecordsApplied(const Header& h) {
  const bool same_boot = !h.boot.empty() && h.boot == BootId();
  if (h.state != kIdle || !same_boot) return false;
  auto uncounted = HoldsUncountedRecord(h);
  if (!uncounted.ok()) return uncounted.status();
  return !*uncounted;
}

Status Journal::ReplayRecords(const Header& h, PageReplay* replay) {
  auto measured = JournalSize(fd_, path_);
  if (!measured.ok()) return measured.status();
  const uint64_t journal_size = *measured;
  for (uint64_t at = kFirstRecord;;) {
    Record r;
    auto found = ReadRecord(h, at, journal_size, &r);
    if (!found.ok()) return found.status();
    if (*found != RecordFound::kWhole) return Status::Ok();
    auto taken = replay->Add(r.head, r.sums, r.changes);
    if (!taken.ok()) return taken.status();
    if (!*taken) return Status::Ok();
    at = r.next;
  }
}

std::string Journal::Misfit(const Header& h, const PageReplay& replay,
                            const PageReplay::Fit& fit, bool same_file) const {
  if (h.version < 3) {
    if (!same_file && h.db.inode != 0) {
      return "an older version left it for the file of device " + std::to_string(h.db.device) +
             " and inode " + std::to_string(h.db.inode) +
             ", and its saves carry nothing else to tell their file by";
    }
    return "";
  }
  if (!replay.any_record()) return "";
  if (fit.foreign) {
    return "page " + std::to_string(fit.foreign_page) +
           " holds other bytes than the saves it logs found there";
  }
  if (fit.vouching == 0) return "none of the pages its saves change is in the file";
  return "";
}

Status Journal::WriteReplay(const PageReplay& replay, FileHandle database_fd, size_t page_size,
                            bool* wrote) {
  const Status needs_writer =
      Status(ErrorCode::kReadOnly,
             path_ + ": a save must be completed in the file; open the file for writing");
  JET_RETURN_IF_ERROR(replay.ForEachChangedPage([&](uint32_t page, const std::string& bytes) {
    if (!writable_) return needs_writer;
    JET_RETURN_IF_ERROR(WriteAll(database_fd, bytes.data(), page_size,
                                 static_cast<uint64_t>(page) * static_cast<uint64_t>(page_size),
                                 "the database file"));
    *wrote = true;
    return Status::Ok();
  }));
  auto size_now = Stat(database_fd);
  if (!size_now.ok()) return size_now.status();
  if (size_now->size < replay.size_after()) {
    if (!writable_) return needs_writer;
    if (platform::Error e = platform::Resize(database_fd, replay.size_after())) {
      return IoError(path_, "give the database file its size after the save", e);
    }
    *wrote = true;
  }
  return Status::Ok();
}

Status Journal::CheckpointAfterPlayBack(Header* h, FileHandle database_fd, bool wrote) {
  if (platform::Error e = platform::Sync(database_fd)) {
    return IoError(path_, "sync the database file", e);
  }
  JET_RETURN_IF_ERROR(StartAfresh(h));
  if (wrote) ++h->counter;
  auto now = Stat(database_fd);
  if (!now.ok()) return now.status();
  h->db = *now;
  h->boot = BootId();
  JET_RETURN_IF_ERROR(WriteHeader(*h));
  if (platform::Error e = platform::Sync(fd_)) return IoError(path_, "sync the journal", e);
  return Status::Ok();
}

Status Journal::PlayBack(FileHandle database_fd, bool* changed) {
  if (changed != nullptr) *changed = false;
  snapshot_.reset();
  after_.reset();
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  if (!*got) return Status::Ok();
  // Every record went into the file the header notes, and the machine has not stopped since:
  // what they wrote is in that file, on the disk or in the page cache.
  auto applied = AllRecordsApplied(h);
  if (!applied.ok()) return applied.status();
  const bool completed = *applied;
  if (completed && h.end <= kFirstRecord) return Status::Ok();
  auto before = Stat(database_fd);
  if (!before.ok()) return before.status();
  const bool same_file =
      h.db.inode != 0 && before->inode == h.db.inode && before->device == h.db.device;
  if (completed && same_file && before->size == h.db.size) return Status::Ok();
  const size_t page_size = h.page_size;
  if (page_size == 0 || page_size > 65535) return Status::Ok();

  // Every page the records change, as the file has it and as they leave it; then whether they
  // fit the file (journal_replay.h).
  PageReplay replay(page_size, [&](uint32_t page, std::string* bytes) -> Status {
    auto read = ReadSome(database_fd, bytes->data(), page_size,
                         uint64_t{page} * uint64_t{page_size}, "the database file");
    return read.ok() ? Status::Ok() : read.status();
  });
  JET_RETURN_IF_ERROR(ReplayRecords(h, &replay));
  const PageReplay::Fit fit = replay.FitTo(before->size);
  // Why the records do not fit the file, or empty when they do.
  const std::string misfit = Misfit(h, replay, fit, same_file);
  if (completed && !fit.all_in_file) {
    if (same_file) {
      // This very file was changed without the journal after its saves went in: as it is now,
      // it is the file. It goes onto the disk as it is, and the log starts afresh.
      if (!writable_) return Status::Ok();
      return SyncAndStartAfresh(&h, database_fd, *before);
    }
    // The same inode on another device, its pages fitting the records: the volume was mounted
    // again (a removable disk plugged in again) and lost what the page cache held. Any other
    // file lacking what the saves wrote was put in place of theirs.
    if (before->inode != h.db.inode || h.version < 3 || !misfit.empty()) {
      return NotThisFilesJournal(
          "its saves went into a file that this one has since replaced, and this file lacks "
          "what they wrote");
    }
  }
  if (!completed && !misfit.empty()) return NotThisFilesJournal(misfit);

  // The pages go into the file, then the log starts afresh.
  bool wrote = false;
  JET_RETURN_IF_ERROR(WriteReplay(replay, database_fd, page_size, &wrote));
  if (changed != nullptr) *changed = wrote;
  if (!writable_) return Status::Ok();
  return CheckpointAfterPlayBack(&h, database_fd, wrote);
}

Status Journal::Checkpoint(FileHandle database_fd) {
  snapshot_.reset();
  if (!writable_) return Status::Ok();
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  if (!*got || h.state != kIdle || h.end <= kFirstRecord) return Status::Ok();
  // Only the records of this file as the last save left it: a log noting another file (one
  // that has since taken the name, with saves of its own) or this one changed since without the
  // journal is left for the next open to look at.
  auto now = Stat(database_fd);
  if (!now.ok()) return now.status();
  if (!(*now == h.db)) return Status::Ok();
  return SyncAndStartAfresh(&h, database_fd, *now);
}

Status Journal::SyncAndStartAfresh(Header* h, FileHandle database_fd, const FileIdentity& file) {
  if (platform::Error e = platform::Sync(database_fd)) {
    return IoError(path_, "sync the database file", e);
  }
  JET_RETURN_IF_ERROR(StartAfresh(h));
  h->db = file;
  return WriteHeader(*h);
}

}  // namespace jet
