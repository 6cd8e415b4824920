// The journal; see journal.h for the protocol and the layout.
#include "journal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "bytes.h"
#include "file_measure.h"
#include "io_fault.h"
#include "page_changes.h"
#include "platform/file_system.h"

namespace jet {

namespace {

constexpr char kMagic[8] = {'O', 'S', 'T', 'J', 'R', 'N', 'L', '2'};
constexpr char kRecordMagic[4] = {'O', 'R', 'E', 'C'};
constexpr size_t kHeaderSize = 104;
constexpr size_t kRecordHeaderSize = 40;
constexpr uint64_t kFirstRecord = 4096;
constexpr uint32_t kIdle = 0;
constexpr uint32_t kApplying = 1;
// Records are appended until the log would pass this size; then a checkpoint starts it afresh.
constexpr uint64_t kCapacity = 1 << 20;
constexpr uint32_t kMaxPagesInRecord = 1u << 22;

// A 64-bit checksum, eight bytes at a time (FNV-1a style mixing of words): enough to tell a
// record torn by a crash from a whole one.
uint64_t Fnv(const char* data, size_t n, uint64_t h = 1469598103934665603ull) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ static_cast<uint8_t>(data[i])) * 1099511628211ull;
  return h;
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

using FileState = FileIdentity;

Result<FileState> Stat(FileHandle fd) {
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
  fd_device_ = info.device;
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
  if (*got < kHeaderSize || std::memcmp(b, kMagic, 8) != 0) return false;
  if (Fnv(b, kHeaderSize - 8) != GetU64(AsBytes(b + kHeaderSize - 8))) {
    // Read while a writer rewrote it, or damaged.
    if (torn != nullptr) *torn = true;
    return false;
  }
  out->counter = GetU64(AsBytes(b + 8));
  out->salt = GetU64(AsBytes(b + 16));
  out->state = GetU32(AsBytes(b + 24));
  out->page_size = GetU32(AsBytes(b + 28));
  out->end = GetU64(AsBytes(b + 32));
  out->db.size = GetU64(AsBytes(b + 40));
  out->db.device = GetU64(AsBytes(b + 72));
  out->db.inode = GetU64(AsBytes(b + 80));
  const std::string boot(b + 56, 16);
  out->boot = boot == std::string(16, '\0') ? std::string() : boot;
  return true;
}

Status Journal::WriteHeader(const Header& h) {
  char b[kHeaderSize] = {};
  std::memcpy(b, kMagic, 8);
  PutU64(AsBytes(b + 8), h.counter);
  PutU64(AsBytes(b + 16), h.salt);
  PutU32(AsBytes(b + 24), h.state);
  PutU32(AsBytes(b + 28), h.page_size);
  PutU64(AsBytes(b + 32), h.end);
  PutU64(AsBytes(b + 40), h.db.size);
  if (h.boot.size() == 16) std::memcpy(b + 56, h.boot.data(), 16);
  PutU64(AsBytes(b + 72), h.db.device);
  PutU64(AsBytes(b + 80), h.db.inode);
  PutU64(AsBytes(b + kHeaderSize - 8), Fnv(b, kHeaderSize - 8));
  if (IoFails(IoStep::kJournalHeaderWrite)) {
    return IoError(path_, "write the header", platform::DiskFailure());
  }
  return WriteAll(fd_, b, kHeaderSize, 0, path_);
}

// Forgets the records: a new salt, so that none of them is read again, and the log empty.
Status Journal::StartAfresh(Header* h) {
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

Result<bool> Journal::HoldsUncountedRecord(const Header& h) {
  char head[kRecordHeaderSize];
  auto read = ReadSome(fd_, head, kRecordHeaderSize, static_cast<uint64_t>(h.end), path_);
  if (!read.ok()) return read.status();
  if (*read != kRecordHeaderSize || std::memcmp(head, kRecordMagic, 4) != 0 ||
      GetU64(AsBytes(head + 8)) != h.salt) {
    return false;
  }
  const uint64_t length = GetU64(AsBytes(head + 24));
  auto size = JournalSize(fd_, path_);
  if (!size.ok()) return size.status();
  if (length > *size - std::min(*size, h.end + kRecordHeaderSize)) return false;
  std::string changes(length, '\0');
  read = ReadSome(fd_, changes.data(), length, static_cast<uint64_t>(h.end + kRecordHeaderSize),
                  path_);
  if (!read.ok()) return read.status();
  return *read == length &&
         Fnv(changes.data(), length, Fnv(head, 32)) == GetU64(AsBytes(head + 32));
}

void Journal::Wipe(uint64_t at) {
  const char zeros[kRecordHeaderSize] = {};
  if (!WriteAll(fd_, zeros, kRecordHeaderSize, static_cast<uint64_t>(at), path_).ok()) {
    untrusted_ = true;
    return;
  }
  (void)platform::Sync(fd_);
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

Result<uint64_t> Journal::Append(std::string_view changes, uint32_t pages, size_t page_size,
                                 uint64_t new_size, FileHandle database_fd, Status* trouble) {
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
  if (made_now) JET_RETURN_IF_ERROR(OpenAtPath(true));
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
  // A new salt must reach the disk no later than the first record that carries it.
  bool new_salt = false;
  if (!*got || h.page_size != page_size) {
    h = Header();
    h.page_size = static_cast<uint32_t>(page_size);
    JET_RETURN_IF_ERROR(StartAfresh(&h));
    new_salt = true;
  } else if (h.end > kFirstRecord) {
    auto now = snapshot ? Result<FileState>(snapshot->database) : Stat(database_fd);
    if (!now.ok()) return now.status();
    if (!(*now == h.db)) {
      // The file changed since the last save without the journal: the records describe a
      // file that is gone.
      JET_RETURN_IF_ERROR(StartAfresh(&h));
      new_salt = true;
    }
  }
  JET_RETURN_IF_ERROR(Reserve());
  const size_t size = kRecordHeaderSize + changes.size();
  if (h.end > kFirstRecord && h.end + size > kCapacity) {
    // The log is full: the file gets every save so far onto the disk, and the log starts again.
    if (platform::Error e = platform::Sync(database_fd)) {
      return IoError(path_, "sync the database file", e);
    }
    JET_RETURN_IF_ERROR(StartAfresh(&h));
    new_salt = true;
  }
  char head[kRecordHeaderSize] = {};
  std::memcpy(head, kRecordMagic, 4);
  PutU32(AsBytes(head + 4), pages);
  PutU64(AsBytes(head + 8), h.salt);
  PutU64(AsBytes(head + 16), new_size);
  PutU64(AsBytes(head + 24), changes.size());
  PutU64(AsBytes(head + 32), Fnv(changes.data(), changes.size(), Fnv(head, 32)));
  // Not made: the record, whole or in part, is wiped so that no one ever plays it.
  auto not_made = [&](const char* what, platform::Error error) {
    Status failed = IoError(path_, what, error);
    Wipe(h.end);
    current_.reset();
    return Status(failed.code(), failed.message() + "; the save is not made");
  };
  if (h.end == kFirstRecord) {
    // The first record of a log: the header with the log's salt goes to the disk with it, so
    // that a record is never read under a salt the disk does not hold.
    if (platform::Error e = platform::WriteAt(fd_, head, kRecordHeaderSize, h.end)) {
      return not_made("write the journal", e);
    }
    if (platform::Error e =
            platform::WriteAt(fd_, changes.data(), changes.size(), h.end + kRecordHeaderSize)) {
      return not_made("write the journal", e);
    }
    if (new_salt) {
      if (Status written = WriteHeader(h); !written.ok()) {
        Wipe(h.end);
        current_.reset();
        return Status(written.code(), written.message() + "; the save is not made");
      }
    }
    const platform::Error synced =
        IoFails(IoStep::kJournalSync) ? platform::DiskFailure() : platform::Sync(fd_);
    if (synced != 0) return not_made("sync the journal", synced);
  } else {
    // Any later record: its own bytes alone go to the disk, not the header's block, which every
    // save rewrites and the background writeback carries (see platform::WriteDurably).
    platform::Error failed =
        platform::WriteDurably(fd_, std::string_view(head, kRecordHeaderSize), changes, h.end);
    if (failed == 0 && IoFails(IoStep::kJournalSync)) failed = platform::DiskFailure();
    if (failed != 0) return not_made("write and sync the journal", failed);
  }
  // The save is made. The header says so only now, so that a crash before never leaves a
  // header that counts a record the disk may not hold. A writer that dies before this line, or
  // a header that cannot be written, leaves a whole record past the header's end: it is played
  // back by the next handle that looks (HoldsUncountedRecord).
  if (snapshot) {
    // The file once its pages are in: the save only ever makes it longer.
    after_ = std::make_unique<FileState>(snapshot->database);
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
  const std::unique_ptr<FileState> after = std::move(after_);
  if (!current_) return Status::Ok();
  auto now = after ? Result<FileState>(*after) : Stat(database_fd);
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

Status Journal::PlayBack(FileHandle database_fd, bool* changed) {
  if (changed != nullptr) *changed = false;
  snapshot_.reset();
  after_.reset();
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  if (!*got) return Status::Ok();
  const bool same_boot = !h.boot.empty() && h.boot == BootId();
  bool settled = h.state == kIdle;
  if (settled && same_boot) {
    auto uncounted = HoldsUncountedRecord(h);
    if (!uncounted.ok()) return uncounted.status();
    settled = !*uncounted;
  }
  if (same_boot && settled && h.end <= kFirstRecord) return Status::Ok();
  auto before = Stat(database_fd);
  if (!before.ok()) return before.status();
  const bool other_file =
      h.db.inode != 0 && (before->inode != h.db.inode || before->device != h.db.device);
  if (other_file || (settled && same_boot)) {
    if (!other_file && *before == h.db) return Status::Ok();
    // Another file by that name, or this one changed without the journal while the machine
    // ran: the records are not this file's, and playing them back would damage it.
    if (!writable_) return Status::Ok();
    JET_RETURN_IF_ERROR(StartAfresh(&h));
    h.db = *before;
    return WriteHeader(h);
  }

  // Every page the records change: its bytes in the file now, and with every record applied
  // in turn; and the size the last record leaves the file.
  struct PageImage {
    std::string now, after;
  };
  std::map<uint32_t, PageImage> images;
  uint64_t size_after = 0;
  auto measured = JournalSize(fd_, path_);
  if (!measured.ok()) return measured.status();
  const uint64_t journal_size = *measured;
  const size_t page_size = h.page_size;
  if (page_size == 0 || page_size > 65535) return Status::Ok();
  Status failed = Status::Ok();
  uint64_t at = kFirstRecord;
  while (at + kRecordHeaderSize <= journal_size && failed.ok()) {
    char head[kRecordHeaderSize];
    auto read = ReadSome(fd_, head, kRecordHeaderSize, static_cast<uint64_t>(at), path_);
    if (!read.ok()) return read.status();
    if (*read != kRecordHeaderSize || std::memcmp(head, kRecordMagic, 4) != 0) break;
    const uint64_t pages = GetU32(AsBytes(head + 4));
    const uint64_t length = GetU64(AsBytes(head + 24));
    if (GetU64(AsBytes(head + 8)) != h.salt || pages > kMaxPagesInRecord ||
        length > journal_size - at)
      break;
    std::string changes(length, '\0');
    read =
        ReadSome(fd_, changes.data(), length, static_cast<uint64_t>(at + kRecordHeaderSize), path_);
    if (!read.ok()) return read.status();
    if (*read != length) break;
    if (Fnv(changes.data(), length, Fnv(head, 32)) != GetU64(AsBytes(head + 32))) break;  // torn
    // Never the header page, never past the size the save gives the file.
    const uint64_t size = GetU64(AsBytes(head + 16));
    bool inside = true;
    Status checked = ForEachPageChange(changes, static_cast<uint32_t>(pages), page_size,
                                       [&](uint32_t page, size_t, std::string_view) {
                                         if (page == 0 || (page + 1ull) * page_size > size)
                                           inside = false;
                                       });
    if (!checked.ok() || !inside) break;
    Status walked = ForEachPageChange(
        changes, static_cast<uint32_t>(pages), page_size,
        [&](uint32_t page, size_t offset, std::string_view bytes) {
          auto it = images.find(page);
          if (it == images.end()) {
            PageImage image{std::string(page_size, '\0'), {}};
            auto got = ReadSome(database_fd, image.now.data(), page_size,
                                static_cast<uint64_t>(page) * static_cast<uint64_t>(page_size),
                                "the database file");
            if (!got.ok()) failed = got.status();
            image.after = image.now;
            it = images.emplace(page, std::move(image)).first;
          }
          std::memcpy(it->second.after.data() + offset, bytes.data(), bytes.size());
        });
    if (!walked.ok()) break;
    size_after = size;
    at += kRecordHeaderSize + length;
  }
  JET_RETURN_IF_ERROR(failed);

  bool wrote = false;
  for (const auto& [page, image] : images) {
    if (image.now == image.after) continue;
    if (!writable_) {
      return Status(ErrorCode::kReadOnly,
                    path_ + ": a save must be completed in the file; open the file for writing");
    }
    JET_RETURN_IF_ERROR(WriteAll(database_fd, image.after.data(), page_size,
                                 static_cast<uint64_t>(page) * static_cast<uint64_t>(page_size),
                                 "the database file"));
    wrote = true;
  }
  auto size_now = Stat(database_fd);
  if (!size_now.ok()) return size_now.status();
  if (size_now->size < size_after) {
    if (!writable_) {
      return Status(ErrorCode::kReadOnly,
                    path_ + ": a save must be completed in the file; open the file for writing");
    }
    if (platform::Error e = platform::Resize(database_fd, size_after)) {
      return IoError(path_, "give the database file its size after the save", e);
    }
    wrote = true;
  }
  if (changed != nullptr) *changed = wrote;
  if (!writable_) return Status::Ok();
  if (platform::Error e = platform::Sync(database_fd)) {
    return IoError(path_, "sync the database file", e);
  }
  JET_RETURN_IF_ERROR(StartAfresh(&h));
  if (wrote) ++h.counter;
  auto now = Stat(database_fd);
  if (!now.ok()) return now.status();
  h.db = *now;
  h.boot = BootId();
  JET_RETURN_IF_ERROR(WriteHeader(h));
  if (platform::Error e = platform::Sync(fd_)) return IoError(path_, "sync the journal", e);
  return Status::Ok();
}

Status Journal::Checkpoint(FileHandle database_fd) {
  snapshot_.reset();
  if (!writable_) return Status::Ok();
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  if (!*got || h.state != kIdle || h.end <= kFirstRecord) return Status::Ok();
  if (platform::Error e = platform::Sync(database_fd)) {
    return IoError(path_, "sync the database file", e);
  }
  JET_RETURN_IF_ERROR(StartAfresh(&h));
  auto now = Stat(database_fd);
  if (!now.ok()) return now.status();
  h.db = *now;
  return WriteHeader(h);
}

}  // namespace jet
