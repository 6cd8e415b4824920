// The journal's bytes (journal.h tells what the journal is for): its header and its records.
// Journal writes both from the constants here and reads a record back through the one record
// reader (Journal::ReadRecord, over DecodeRecordHead and RecordChecksum), whether it looks for
// a record the header does not count or plays the log back. All numbers are little-endian.
//
// Header, at the start of the file (kHeaderSize bytes; the rest of its first 4096 is zeros):
//   +0   8  magic "OSTJRNL3"
//   +8   8  change counter
//   +16  8  salt: every record of the log carries it; a new salt forgets the records before it
//   +24  4  state: 0 idle, 1 applying
//   +28  4  page size of the database
//   +32  8  end of the last record
//   +40  8  database size after the last save
//   +48  8  zero
//   +56  16 boot id of the machine that noted the file (zeros: none)
//   +72  8  database device
//   +80  8  database inode
//   +88  8  zero
//   +96  8  checksum of the 96 bytes before it
//
// Record, from kFirstRecord on, one after another:
//   +0   4  magic "ORC3"
//   +4   4  page count
//   +8   8  salt of the log
//   +16  8  database size after the save
//   +24  8  length of the changes
//   +32  8  database size before the save
//   +40  8  checksum of the 40 bytes before it, then of the sums, then of the changes
//   +48     for each changed page, in the order of the changes: its sum before the save (8)
//           and after it (8), kSumsPerPage bytes
//   then the changes of its pages (page_changes.h).
// A record ends within the journal: a reader takes none whose lengths reach past its end.
//
// Older builds' journals (magic "OSTJRNL2") are read, never written: their records ("OREC")
// have a 40-byte head without the size before, its checksum at +32, and no sums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jet {

struct JournalFormat {
  static constexpr char kMagic[8] = {'O', 'S', 'T', 'J', 'R', 'N', 'L', '3'};
  static constexpr char kOldMagic[8] = {'O', 'S', 'T', 'J', 'R', 'N', 'L', '2'};
  static constexpr size_t kMagicSize = 8;

  static constexpr size_t kCounterOffset = 8;
  static constexpr size_t kSaltOffset = 16;
  static constexpr size_t kStateOffset = 24;
  static constexpr size_t kPageSizeOffset = 28;
  static constexpr size_t kEndOffset = 32;
  static constexpr size_t kDatabaseSizeOffset = 40;
  static constexpr size_t kBootOffset = 56;
  static constexpr size_t kBootSize = 16;
  static constexpr size_t kDeviceOffset = 72;
  static constexpr size_t kInodeOffset = 80;
  static constexpr size_t kHeaderChecksumOffset = 96;
  static constexpr size_t kHeaderSize = 104;

  static constexpr uint32_t kIdle = 0;
  static constexpr uint32_t kApplying = 1;

  static constexpr uint64_t kFirstRecord = 4096;
  // Records are appended until the log would pass this size; then a checkpoint starts it
  // afresh. Only a log's first record may pass it (a save larger than the log).
  static constexpr uint64_t kCapacity = 1 << 20;
  // A record of more pages is not one this engine wrote.
  static constexpr uint32_t kMaxPagesInRecord = 1u << 22;
};

// The head of a record, its checksum aside.
struct RecordHead {
  static constexpr char kMagic[4] = {'O', 'R', 'C', '3'};
  static constexpr char kOldMagic[4] = {'O', 'R', 'E', 'C'};
  static constexpr size_t kMagicSize = 4;
  static constexpr size_t kPagesOffset = 4;
  static constexpr size_t kSaltOffset = 8;
  static constexpr size_t kSizeAfterOffset = 16;
  static constexpr size_t kLengthOffset = 24;
  static constexpr size_t kSizeBeforeOffset = 32;  // not in an older build's head
  static constexpr size_t kSize = 48;
  static constexpr size_t kOldSize = 40;
  static constexpr size_t kSumsPerPage = 16;

  static constexpr size_t kChecksumSize = 8;

  // Bytes of the head in a journal of this build (`old`: of an older build); its checksum is
  // its last kChecksumSize.
  static constexpr size_t SizeOf(bool old) { return old ? kOldSize : kSize; }
  static constexpr size_t ChecksumOffset(bool old) { return SizeOf(old) - kChecksumSize; }

  uint32_t pages = 0;
  uint64_t salt = 0;
  uint64_t size_after = 0;
  uint64_t length = 0;       // of the changes
  uint64_t size_before = 0;  // 0 in an older build's record

  // Bytes of the sums that follow the head (none in an older build's record).
  uint64_t SumsSize(bool old) const { return old ? 0 : uint64_t{pages} * kSumsPerPage; }
};

// The kSize bytes of a record's head for `sums` and `changes`, checksum included, into `out`.
// REQUIRES: head.length is changes.size(), and sums holds kSumsPerPage bytes a page.
void EncodeRecordHead(const RecordHead& head, std::string_view sums, std::string_view changes,
                      char* out);

// The head in the SizeOf(old) bytes at `bytes`; false when no record of the log of `salt`
// starts there (another magic, another salt): the log ends before it.
bool DecodeRecordHead(const char* bytes, bool old, uint64_t salt, RecordHead* out);

// The checksum a whole record carries: of its head but the checksum, then of the sums, then
// of the changes.
uint64_t RecordChecksum(const char* head, bool old, std::string_view sums,
                        std::string_view changes);

// What a reader found where a record may begin.
enum class RecordFound {
  kWhole,  // a whole record of the log
  kNone,   // no record of the log begins there: the log ends
  kCut,    // a head of the log whose lengths pass the journal's end, or past what is sane
  kTorn,   // the checksum fails: torn by a crash while it was written, or damaged
};

}  // namespace jet
