// The rollback journal; see journal.h for the protocol and the layout.
#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace jet {

namespace {

constexpr char kMagic[8] = {'O', 'S', 'T', 'J', 'R', 'N', 'L', '1'};
constexpr size_t kHeaderSize = 48;
constexpr uint32_t kClean = 0;
constexpr uint32_t kHot = 1;
// A journal grown larger than this by a big save is cut back once the save is done.
constexpr off_t kKeepBytes = 1 << 20;

void Put(std::string* b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) (*b)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint64_t Get(const std::string& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// A 64-bit checksum, eight bytes at a time (FNV-1a style mixing of words): enough to tell a
// journal torn by a crash from a whole one.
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

Status IoError(const std::string& path, const char* what) {
  return Status(ErrorCode::kIo, path + ": cannot " + what + ": " + std::strerror(errno));
}

Status WriteAll(int fd, const char* data, size_t n, off_t at, const std::string& path) {
  while (n > 0) {
    const ssize_t w = pwrite(fd, data, n, at);
    if (w < 0) {
      if (errno == EINTR) continue;
      return IoError(path, "write");
    }
    data += w;
    n -= static_cast<size_t>(w);
    at += w;
  }
  return Status::Ok();
}

// Reads up to n bytes; returns how many were there.
Result<size_t> ReadSome(int fd, char* data, size_t n, off_t at, const std::string& path) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = pread(fd, data + done, n - done, at + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return IoError(path, "read");
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

}  // namespace

struct Journal::Header {
  uint64_t counter = 0;
  uint32_t state = kClean;
  uint32_t page_size = 0;
  uint64_t original_size = 0;
  uint32_t count = 0;
  uint64_t checksum = 0;
};

Result<std::unique_ptr<Journal>> Journal::Open(const std::string& database_path, bool writable) {
  const std::string path = database_path + "-journal";
  int fd = ::open(path.c_str(), (writable ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0644);
  if (fd < 0 && writable) return IoError(path, "open the journal");
  return std::unique_ptr<Journal>(new Journal(path, fd, writable));
}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

Result<bool> Journal::ReadHeader(Header* out) {
  *out = Header();
  if (fd_ < 0) {
    // A handle that opened the file before any save had a journal looks again.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
  }
  std::string b(kHeaderSize, '\0');
  auto got = ReadSome(fd_, b.data(), b.size(), 0, path_);
  if (!got.ok()) return got.status();
  if (*got < kHeaderSize || std::memcmp(b.data(), kMagic, 8) != 0) return false;
  out->counter = Get(b, 8, 8);
  out->state = static_cast<uint32_t>(Get(b, 16, 4));
  out->page_size = static_cast<uint32_t>(Get(b, 20, 4));
  out->original_size = Get(b, 24, 8);
  out->count = static_cast<uint32_t>(Get(b, 32, 4));
  out->checksum = Get(b, 36, 8);
  return true;
}

Status Journal::WriteHeader(const Header& h) {
  std::string b(kHeaderSize, '\0');
  std::memcpy(b.data(), kMagic, 8);
  Put(&b, 8, h.counter, 8);
  Put(&b, 16, h.state, 4);
  Put(&b, 20, h.page_size, 4);
  Put(&b, 24, h.original_size, 8);
  Put(&b, 32, h.count, 4);
  Put(&b, 36, h.checksum, 8);
  return WriteAll(fd_, b.data(), b.size(), 0, path_);
}

Result<uint64_t> Journal::ReadCounter() {
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  return h.counter;
}

Status Journal::WriteHot(uint64_t original_size, size_t page_size,
                         const std::vector<std::pair<uint32_t, std::string>>& originals) {
  if (!writable_) return Status(ErrorCode::kReadOnly, path_ + ": journal opened read-only");
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  std::string body;
  body.reserve(originals.size() * (page_size + 4));
  for (const auto& [page, bytes] : originals) {
    std::string number(4, '\0');
    Put(&number, 0, page, 4);
    body += number;
    body += bytes;
  }
  h.state = kHot;
  h.page_size = static_cast<uint32_t>(page_size);
  h.original_size = original_size;
  h.count = static_cast<uint32_t>(originals.size());
  std::string fields(20, '\0');
  Put(&fields, 0, h.page_size, 4);
  Put(&fields, 4, h.original_size, 8);
  Put(&fields, 12, h.count, 4);
  h.checksum = Fnv(body.data(), body.size(), Fnv(fields.data(), 16));
  // Body and header go out together; the checksum tells a torn write at the next open.
  JET_RETURN_IF_ERROR(WriteAll(fd_, body.data(), body.size(), kHeaderSize, path_));
  JET_RETURN_IF_ERROR(WriteHeader(h));
  if (fdatasync(fd_) != 0) return IoError(path_, "sync the journal");
  return Status::Ok();
}

Result<uint64_t> Journal::MarkClean() {
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  h.state = kClean;
  h.count = 0;
  h.checksum = 0;
  ++h.counter;
  JET_RETURN_IF_ERROR(WriteHeader(h));
  struct stat st;
  if (fstat(fd_, &st) == 0 && st.st_size > kKeepBytes) {
    if (ftruncate(fd_, static_cast<off_t>(kHeaderSize)) != 0) return IoError(path_, "shorten");
  }
  return h.counter;
}

Result<bool> Journal::IsHot() {
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  if (!*got || h.state != kHot) return false;
  // Verify the checksum: a torn journal means the database was never touched.
  const size_t entry = h.page_size + 4;
  if (h.page_size == 0 || h.page_size > 65536 || h.count > (1u << 22)) return false;
  std::string body(static_cast<size_t>(h.count) * entry, '\0');
  auto read = ReadSome(fd_, body.data(), body.size(), kHeaderSize, path_);
  if (!read.ok()) return read.status();
  if (*read != body.size()) return false;
  std::string fields(20, '\0');
  Put(&fields, 0, h.page_size, 4);
  Put(&fields, 4, h.original_size, 8);
  Put(&fields, 12, h.count, 4);
  return Fnv(body.data(), body.size(), Fnv(fields.data(), 16)) == h.checksum;
}

Status Journal::RollBack(int database_fd) {
  auto hot = IsHot();
  if (!hot.ok()) return hot.status();
  Header h;
  auto got = ReadHeader(&h);
  if (!got.ok()) return got.status();
  if (!*hot) {
    if (*got && h.state == kHot && writable_) {
      // Torn while being written: the database is as it was before the save.
      auto clean = MarkClean();
      if (!clean.ok()) return clean.status();
    }
    return Status::Ok();
  }
  if (!writable_) {
    return Status(ErrorCode::kReadOnly,
                  path_ + ": an unfinished save must be rolled back; open the file for writing");
  }
  const size_t entry = h.page_size + 4;
  std::string body(static_cast<size_t>(h.count) * entry, '\0');
  auto read = ReadSome(fd_, body.data(), body.size(), kHeaderSize, path_);
  if (!read.ok()) return read.status();
  for (uint32_t i = 0; i < h.count; ++i) {
    const size_t at = i * entry;
    const uint64_t page = Get(body, at, 4);
    JET_RETURN_IF_ERROR(WriteAll(database_fd, body.data() + at + 4, h.page_size,
                                 static_cast<off_t>(page * h.page_size), "the database file"));
  }
  if (ftruncate(database_fd, static_cast<off_t>(h.original_size)) != 0) {
    return IoError(path_, "cut the database back to its size before the save");
  }
  if (fdatasync(database_fd) != 0) return IoError(path_, "sync the database file");
  auto clean = MarkClean();
  if (!clean.ok()) return clean.status();
  if (fdatasync(fd_) != 0) return IoError(path_, "sync the journal");
  return Status::Ok();
}

}  // namespace jet
