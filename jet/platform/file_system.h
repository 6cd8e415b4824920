// The engine's view of the operating system: files read and written at positions, syncs,
// byte-range locks, file identity, renames and the boot. One implementation per system
// (file_system_posix.cpp, file_system_win32.cpp); the engine calls nothing else of the system.
//
// Every call reports failure as an Error, the system's own number (errno on POSIX,
// GetLastError() on Windows), turned into text by ErrorText(). The promises are the same on
// both systems:
// - ReadAt and WriteAt work at a position without moving a shared file pointer, so handles and
//   threads never disturb each other; ReadAt stops short only at the end of the file.
// - Sync returns once the file's data (and what is needed to read it back) is on the disk.
// - A lock belongs to one open handle, not to the process: two handles in one process exclude
//   each other as two processes do, and a lock goes away with its handle or its process. Locked
//   bytes may lie beyond the end of the file. Shared locks admit each other; an exclusive one
//   admits none.
// - FileInfo::device and ::id name a file whatever path reached it (device and inode on POSIX,
//   volume serial number and file index on Windows).
// - BootId changes at each start of the system and stays the same until the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace jet::platform {

// An open file: a descriptor on POSIX, a HANDLE's value on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// 0 for success, else the system's error number.
using Error = int;
std::string ErrorText(Error error);
bool IsNotFound(Error error);     // no file or folder of that name
bool IsExisting(Error error);     // a file of that name exists already
bool IsInterrupted(Error error);  // a signal interrupted the call; worth repeating
// What a failing disk reports (EIO; ERROR_IO_DEVICE on Windows), for injected faults.
Error DiskFailure();

enum class Access {
  kRead,             // an existing file, read only
  kReadWrite,        // an existing file
  kReadWriteCreate,  // made when missing
  kCreateNew,        // made here; fails (IsExisting) when the name is taken
};
// Opens without blocking on a FIFO or device, and never as the process's terminal; the handle
// is not inherited by started programs.
Error Open(const std::string& path, Access access, FileHandle* file);
void Close(FileHandle file);

// Reads up to n bytes at offset into data; *done says how many were there (fewer only at the
// end of the file).
Error ReadAt(FileHandle file, void* data, std::size_t n, uint64_t offset, std::size_t* done);
// Reads `count` consecutive blocks of `each` bytes at offset into the blocks at `blocks`, in
// one request where the system has one; *done counts bytes as ReadAt does.
Error ReadBlocksAt(FileHandle file, uint8_t* const* blocks, std::size_t count, std::size_t each,
                   uint64_t offset, std::size_t* done);
// Writes all n bytes at offset.
Error WriteAt(FileHandle file, const void* data, std::size_t n, uint64_t offset);
// The file's data and size on the disk.
Error Sync(FileHandle file);
// Writes `first` and then `second` at offset, on the disk when it returns. Sync makes every
// changed block of the file durable; where the system can, this makes only these bytes durable
// (RWF_DSYNC on Linux), so that a block rewritten meanwhile (the journal's header) is left to
// the background writeback instead of costing the disk a second write. Elsewhere it writes,
// then syncs.
Error WriteDurably(FileHandle file, std::string_view first, std::string_view second,
                   uint64_t offset);
// Reserves disk space for a range beyond the end without changing the size, so that a full
// disk shows now rather than at a later write; 0 where the file system cannot reserve.
Error Reserve(FileHandle file, uint64_t offset, uint64_t length);
Error Resize(FileHandle file, uint64_t size);

struct FileInfo {
  uint64_t device = 0;  // with id, names the file
  uint64_t id = 0;
  uint64_t size = 0;
  uint64_t links = 1;  // names the file has
  bool regular = true;
  int64_t modified_ns = 0;  // times, only from Measure()
  int64_t changed_ns = 0;
};
// Measures an open file with its times.
Error Measure(FileHandle file, FileInfo* info);
// Measures it without asking for its times: asking for them makes the next write stamp the
// file anew at full resolution, which on some file systems costs every sync a write of the
// inode.
Error MeasureWithoutTimes(FileHandle file, FileInfo* info);
// Measures the file a path names now, following symbolic links, without its times.
Error MeasurePathWithoutTimes(const std::string& path, FileInfo* info);
// The path with every symbolic link resolved (the final path on Windows), so that all the
// names that reach one file through links give one answer; the path itself when it cannot be.
std::string ResolvedPath(const std::string& path);
// Whether anything (a file, a folder, a link, even a dangling one) has this name.
bool NameTaken(const std::string& path);

enum class Lock { kNone, kShared, kExclusive };
// Moves this handle's lock on the byte at offset from *held to `wanted` (kNone unlocks); it is
// had when *held == wanted on return. Another handle's lock in the way is no error: *held then
// says what the handle still holds. Moving between shared and exclusive is atomic on POSIX; on
// Windows the old lock is given up first and taken back when the new one cannot be had, and
// *held is kNone if even that fails.
Error ChangeLock(FileHandle file, uint64_t offset, Lock* held, Lock wanted);
// Takes an exclusive lock on the `length` bytes at offset, only when all of them can be had at
// once (*had says whether), in one request; such a lock is given back whole by UnlockRange
// (Windows gives back only a range exactly as it was taken).
Error LockRangeExclusive(FileHandle file, uint64_t offset, uint64_t length, bool* had);
Error UnlockRange(FileHandle file, uint64_t offset, uint64_t length);
// Whether another handle holds any lock on the byte, asked without taking it (on Windows by
// taking and at once dropping an exclusive lock, so the asking handle must hold none there);
// works on a handle opened for reading.
Error LockedElsewhere(FileHandle file, uint64_t offset, bool* locked);

// Puts `from` in place of `to`, replacing a file of that name, as one step.
Error Replace(const std::string& from, const std::string& to);
// Gives `from` the name `to` only if no file has it (IsExisting when one does).
Error PlaceNew(const std::string& from, const std::string& to);
Error Remove(const std::string& path);
// Makes the names in the folder of `path` durable (POSIX folders need their own sync; Windows
// writes names through). Best effort.
void SyncFolderOf(const std::string& path);

// Standard input and output as bytes: on Windows they otherwise turn "\n" into "\r\n" and back,
// and a program's output would differ from the same program's on POSIX.
void UseBinaryStandardStreams();

// The running system's boot, as bytes; empty where it cannot be told.
const std::string& BootId();
uint64_t ProcessId();
// The local time of t; false when the system cannot tell it.
bool LocalTime(std::time_t t, std::tm* out);

}  // namespace jet::platform
