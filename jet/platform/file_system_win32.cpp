// The file system on Windows: positional ReadFile and WriteFile, FlushFileBuffers, LockFileEx
// byte-range locks, file identity by volume serial number and file index, MoveFileEx, and the
// boot time for the boot's identity; see file_system.h.
#include "platform/file_system.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include <algorithm>
#include <cstring>

namespace jet::platform {

namespace {

// Open keeps the HANDLE's bits in a FileHandle; this turns them back for the Win32 calls.
HANDLE H(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Converts in two passes: the first call only counts, the second fills. The byte length is passed
// explicitly, so n has no room for a terminator in it; five UTF-8 bytes "é.db" give n = 4. An
// empty path returns early because MultiByteToWideChar treats a length of zero as an error.
std::wstring Wide(const std::string& path) {
  if (path.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
  return wide;
}

// Splits the offset into the two 32-bit halves that OVERLAPPED wants: 0x180000000 becomes Offset
// 0x80000000 and OffsetHigh 1. The event handle stays null.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

int64_t Nanoseconds(LARGE_INTEGER t) { return t.QuadPart * 100; }

// One request moves at most this much; larger reads and writes go in steps.
constexpr std::size_t kMostInOneCall = 1u << 30;

}  // namespace

std::string ErrorText(Error error) {
  char* text = nullptr;
  // The system allocates the text, so it has to go back through LocalFree. IGNORE_INSERTS leaves
  // marks such as %1 as they are, since no arguments are passed for them. If there is no English
  // text for the code, n is 0 and the caller gets "system error" and the number.
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  // System messages end in a full stop and a line break; they are stripped so that the text can
  // stand inside a longer message.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(error) : message;
}

bool IsNotFound(Error error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
bool IsExisting(Error error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }
bool IsInterrupted(Error) { return false; }
Error DiskFailure() { return ERROR_IO_DEVICE; }

// Returns 0 and sets *file on success; on failure *file is left untouched.
Error Open(const std::string& path, Access access, FileHandle* file) {
  DWORD rights = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (access) {
    case Access::kRead:
      rights = GENERIC_READ;
      break;
    case Access::kReadWrite:
      break;
    case Access::kReadWriteCreate:
      disposition = OPEN_ALWAYS;
      break;
    case Access::kCreateNew:
      // The handle can write but not read. CREATE_NEW fails if the name is taken, with an error
      // that IsExisting recognizes.
      rights = GENERIC_WRITE;
      disposition = CREATE_NEW;
      break;
  }
  // Shared every way, as POSIX files are: other handles read and write, and names can be
  // replaced or removed while a handle is open. Not inherited by started programs.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(Wide(path).c_str(), rights, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved at once, because GetFileAttributesW below may overwrite the thread's last error.
    const DWORD error = GetLastError();
    // A folder opens only as a folder: then it is measured, and refused, as what it is rather
    // than as a file the system will not let us open.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    // Opening a folder as a file fails with ERROR_ACCESS_DENIED, and so does a file we have no
    // rights to; the attributes tell the two apart. Only an existing folder goes on to the second
    // attempt, and never for kCreateNew.
    if (error != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || access == Access::kCreateNew) {
      return static_cast<Error>(error);
    }
    // CreateFileW gives a handle to a folder only with FILE_FLAG_BACKUP_SEMANTICS. The handle is
    // for reading whatever access was asked, and MeasureWithoutTimes then reports regular as
    // false. If this fails too, the first error is the one returned.
    handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<Error>(error);
  }
  *file = reinterpret_cast<FileHandle>(handle);
  return 0;
}

void Close(FileHandle file) {
  if (file != kNoFile) CloseHandle(H(file));
}

// Reaching the end of the file is not an error: the result is 0 and *done is less than n, so
// callers must check *done. After a real error *done still counts the bytes that earlier steps
// read.
Error ReadAt(FileHandle file, void* data, std::size_t n, uint64_t offset, std::size_t* done) {
  *done = 0;
  while (*done < n) {
    OVERLAPPED at = At(offset + *done);
    // The cap keeps the cast to DWORD from losing bits: a read of 2.5 GiB goes as 1, 1 and 0.5
    // GiB.
    const DWORD want = static_cast<DWORD>(std::min(n - *done, kMostInOneCall));
    DWORD got = 0;
    if (!ReadFile(H(file), static_cast<char*>(data) + *done, want, &got, &at)) {
      const DWORD error = GetLastError();
      // A read given an OVERLAPPED offset at or past the end fails with this code instead of
      // succeeding with zero bytes.
      if (error == ERROR_HANDLE_EOF) break;
      return static_cast<Error>(error);
    }
    if (got == 0) break;
    *done += got;
  }
  return 0;
}

// Fills separate buffers from one contiguous stretch of the file: with each = 4096 and offset =
// 8192, blocks[2] comes from 16384. If the file ends 100 bytes into the second block, *done is
// 4196, later blocks are not touched and the result is 0. On an error *done counts only the blocks
// before the failing one.
Error ReadBlocksAt(FileHandle file, uint8_t* const* blocks, std::size_t count, std::size_t each,
                   uint64_t offset, std::size_t* done) {
  *done = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t got = 0;
    if (Error e = ReadAt(file, blocks[i], each, offset + i * each, &got)) return e;
    *done += got;
    if (got < each) break;
  }
  return 0;
}

// Writes all n bytes or returns an error; steps finished before a failure stay in the file.
Error WriteAt(FileHandle file, const void* data, std::size_t n, uint64_t offset) {
  const char* bytes = static_cast<const char*>(data);
  while (n > 0) {
    OVERLAPPED at = At(offset);
    const DWORD want = static_cast<DWORD>(std::min(n, kMostInOneCall));
    DWORD wrote = 0;
    if (!WriteFile(H(file), bytes, want, &wrote, &at)) return static_cast<Error>(GetLastError());
    // A success that moved nothing would otherwise repeat this loop forever.
    if (wrote == 0) return ERROR_WRITE_FAULT;
    bytes += wrote;
    n -= wrote;
    offset += wrote;
  }
  return 0;
}

// FlushFileBuffers needs a handle with write access, so one opened with Access::kRead gets an
// error here.
Error Sync(FileHandle file) {
  return FlushFileBuffers(H(file)) ? 0 : static_cast<Error>(GetLastError());
}

// Puts the two pieces back to back and flushes once for both. Until Sync succeeds neither is sure
// to be on disk, and nothing orders one before the other.
Error WriteDurably(FileHandle file, std::string_view first, std::string_view second,
                   uint64_t offset) {
  if (Error e = WriteAt(file, first.data(), first.size(), offset)) return e;
  if (Error e = WriteAt(file, second.data(), second.size(), offset + first.size())) return e;
  return Sync(file);
}

Error Reserve(FileHandle file, uint64_t offset, uint64_t length) {
  // The allocation beyond the end of the file, which stays where it is.
  FILE_ALLOCATION_INFO room{};
  // The size is counted from the start of the file, not from offset. The range should reach at
  // least the end of the file, since an allocation set below the end cuts the file short.
  room.AllocationSize.QuadPart = static_cast<LONGLONG>(offset + length);
  if (SetFileInformationByHandle(H(file), FileAllocationInfo, &room, sizeof room)) return 0;
  const DWORD error = GetLastError();
  // Only a full disk is reported. Other failures count as success, so a result of 0 does not prove
  // that the space is held.
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? static_cast<Error>(error)
                                                                     : 0;
}

// Grows or shrinks the file by setting its end directly, without moving the file pointer as
// SetEndOfFile would require.
Error Resize(FileHandle file, uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return SetFileInformationByHandle(H(file), FileEndOfFileInfo, &end, sizeof end)
             ? 0
             : static_cast<Error>(GetLastError());
}

// device and id together identify the file, so two paths or handles to one file can be matched.
// The times are set to zero, so they must not be compared with those from Measure.
Error MeasureWithoutTimes(FileHandle file, FileInfo* info) {
  BY_HANDLE_FILE_INFORMATION about;
  if (!GetFileInformationByHandle(H(file), &about)) return static_cast<Error>(GetLastError());
  info->device = about.dwVolumeSerialNumber;
  info->id = static_cast<uint64_t>(about.nFileIndexHigh) << 32 | about.nFileIndexLow;
  info->size = static_cast<uint64_t>(about.nFileSizeHigh) << 32 | about.nFileSizeLow;
  info->links = about.nNumberOfLinks;
  info->regular = GetFileType(H(file)) == FILE_TYPE_DISK &&
                  (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  info->modified_ns = info->changed_ns = 0;
  return 0;
}

// Needs a second query because BY_HANDLE_FILE_INFORMATION has no change time. If that query fails,
// the other fields are already filled and the times are zero.
Error Measure(FileHandle file, FileInfo* info) {
  if (Error e = MeasureWithoutTimes(file, info)) return e;
  FILE_BASIC_INFO times;
  if (!GetFileInformationByHandleEx(H(file), FileBasicInfo, &times, sizeof times)) {
    return static_cast<Error>(GetLastError());
  }
  info->modified_ns = Nanoseconds(times.LastWriteTime);
  info->changed_ns = Nanoseconds(times.ChangeTime);
  return 0;
}

namespace {

// A handle for asking about a file, not for reading it; follows symbolic links.
HANDLE OpenToAsk(const std::string& path) {
  // Access rights of 0 allow queries on a file whose contents we may not read, and the backup flag
  // lets folders open too. The caller closes the handle.
  return CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The reverse of Wide, with the same two passes. The last two arguments must be null for CP_UTF8.
std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), n,
                      nullptr, nullptr);
  return narrow;
}

}  // namespace

Error MeasurePathWithoutTimes(const std::string& path, FileInfo* info) {
  const HANDLE handle = OpenToAsk(path);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<Error>(GetLastError());
  const Error e = MeasureWithoutTimes(reinterpret_cast<FileHandle>(handle), info);
  CloseHandle(handle);
  return e;
}

// Falls back to the path as given whenever the system cannot name the file, for instance when it
// does not exist.
std::string ResolvedPath(const std::string& path) {
  const HANDLE handle = OpenToAsk(path);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // On success n leaves out the terminator; when the buffer is too small, n is the size needed
  // with it. A path of 300 characters first gives 301, the buffer grows to 302, and the second
  // call gives 300.
  if (n >= final.size()) {
    final.resize(n + 1);
    n = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  // Zero is a failure; an n still too large means the name grew between the two calls.
  if (n == 0 || n >= final.size()) return path;
  final.resize(n);
  // The answer has the long-path prefix: \\?\C:\... or \\?\UNC\server\share\...
  if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + Narrow(final.substr(8));
  // The UNC form is tested first because it begins with this shorter prefix too.
  if (final.rfind(L"\\\\?\\", 0) == 0) return Narrow(final.substr(4));
  return Narrow(final);
}

// Folders count as taken. Any failure to read the attributes counts as free, so this is only an
// early check; PlaceNew decides.
bool NameTaken(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Never waits. A refusal by another holder also returns 0, so callers must compare *held with
// wanted. Changing kind releases the byte first, and another process can take it in that gap.
Error ChangeLock(FileHandle file, uint64_t offset, Lock* held, Lock wanted) {
  if (*held == wanted) return 0;
  auto lock = [&](Lock kind) -> DWORD {
    OVERLAPPED at = At(offset);
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == Lock::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(H(file), flags, 0, 1, 0, &at)) return ERROR_SUCCESS;
    return GetLastError();
  };
  const Lock before = *held;
  if (before != Lock::kNone) {
    // A Windows lock cannot change its kind, and two locks of one handle on a byte would stack.
    OVERLAPPED at = At(offset);
    if (!UnlockFileEx(H(file), 0, 1, 0, &at)) return static_cast<Error>(GetLastError());
    *held = Lock::kNone;
  }
  if (wanted == Lock::kNone) return 0;
  const DWORD error = lock(wanted);
  if (error == ERROR_SUCCESS) {
    *held = wanted;
    return 0;
  }
  if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return static_cast<Error>(error);
  // Example: held is shared and exclusive is wanted while another process shares the byte. The
  // exclusive lock is refused, the shared one is taken again and *held says shared. If even that
  // fails, *held stays kNone.
  if (before != Lock::kNone && lock(before) == ERROR_SUCCESS) *held = before;
  return 0;
}

// Returns 0 with *had false when someone else holds part of the range; other failures come back as
// errors.
Error LockRangeExclusive(FileHandle file, uint64_t offset, uint64_t length, bool* had) {
  *had = false;
  OVERLAPPED at = At(offset);
  if (LockFileEx(H(file), LOCKFILE_FAIL_IMMEDIATELY | LOCKFILE_EXCLUSIVE_LOCK, 0,
                 static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at)) {
    *had = true;
    return 0;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return 0;
  return static_cast<Error>(error);
}

// The range must be exactly one that was locked; Windows does not release part of a lock.
Error UnlockRange(FileHandle file, uint64_t offset, uint64_t length) {
  OVERLAPPED at = At(offset);
  if (UnlockFileEx(H(file), 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at)) {
    return 0;
  }
  return static_cast<Error>(GetLastError());
}

// Finds out by trying to take the byte exclusively, so a shared lock counts as well. A lock gained
// this way is released at once, but others may be refused meanwhile, and the answer can be out of
// date on return.
Error LockedElsewhere(FileHandle file, uint64_t offset, bool* locked) {
  Lock held = Lock::kNone;
  if (Error e = ChangeLock(file, offset, &held, Lock::kExclusive)) return e;
  *locked = held != Lock::kExclusive;
  if (!*locked) return ChangeLock(file, offset, &held, Lock::kNone);
  return 0;
}

// Without MOVEFILE_COPY_ALLOWED the move fails across volumes, so both names must be on one
// volume.
Error Replace(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : static_cast<Error>(GetLastError());
}

Error PlaceNew(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that is taken.
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)
             ? 0
             : static_cast<Error>(GetLastError());
}

Error Remove(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) ? 0 : static_cast<Error>(GetLastError());
}

// The file systems Windows writes to keep their names in their own journal, and the moves
// above write through.
void SyncFolderOf(const std::string&) {}

const std::string& BootId() {
  // The system's boot time, in whole seconds, from the time-of-day information that ntdll
  // keeps: the same for the whole boot, new at the next. Should it move with a change of the
  // clock, an open only plays the journal's records back once more, as after a power loss.
  static const std::string id = [] {
    // The system fills this by position, so the order and sizes of the fields must stay as they
    // are.
    struct TimeOfDay {
      LARGE_INTEGER boot_time;
      LARGE_INTEGER current_time;
      LARGE_INTEGER time_zone_bias;
      ULONG time_zone_id;
      ULONG reserved;
      ULONGLONG boot_time_bias;
      ULONGLONG sleep_time_bias;
    } time_of_day{};
    using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
    constexpr int kSystemTimeOfDayInformation = 3;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll == nullptr ? nullptr
                                        : reinterpret_cast<Query>(reinterpret_cast<void*>(
                                              GetProcAddress(ntdll, "NtQuerySystemInformation")));
    ULONG length = 0;
    // Each failure gives an empty id, and the static keeps it for the life of the process.
    if (query == nullptr ||
        query(kSystemTimeOfDayInformation, &time_of_day, sizeof time_of_day, &length) != 0 ||
        time_of_day.boot_time.QuadPart == 0) {
      return std::string();
    }
    // Boot time is in units of 100 ns, 10,000,000 to the second: 133500000012345678 gives
    // 13350000001.
    const uint64_t seconds = static_cast<uint64_t>(time_of_day.boot_time.QuadPart) / 10000000;
    std::string bytes(16, '\0');
    std::memcpy(bytes.data(), "winboot:", 8);
    std::memcpy(bytes.data() + 8, &seconds, 8);
    return bytes;
  }();
  return id;
}

// Text mode would turn "\n" into "\r\n" on output and take Ctrl-Z as the end of input.
void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

uint64_t ProcessId() { return GetCurrentProcessId(); }

// Microsoft's localtime_s takes the result first and returns 0 on success.
bool LocalTime(std::time_t t, std::tm* out) { return localtime_s(out, &t) == 0; }

}  // namespace jet::platform
