// Journal: the log that makes a save all or nothing, with one disk sync a save.
//
// It lives beside the database as "<file>-journal", named after the file's path with every
// symbolic link resolved, so that every name a link gives the file reaches the one journal (a
// second hard link could not be told apart: saves refuse a file with more than one name). It is
// made by the first save, so that opening a file, or a refused write, leaves nothing behind.
// Each save first goes into it as one record holding the bytes of every page the save changes;
// the record is synced, and from that instant the save is made: the pages then go into the
// database file without a sync of their own. Should the writer die (or the machine lose power,
// or a write of the file fail) before they are all there, the record is played into the file
// again at the next open or read, so the save ends whole. A record torn by a crash while it was
// written fails its checksum: the database was not touched yet, and the save is absent. A record
// whose sync failed is wiped at once: the disk's copy cannot be trusted, and it must never be
// played.
//
// The records since the last checkpoint are the saves the disk may not hold yet. A checkpoint
// syncs the database file and starts the log afresh (a new salt, so that records left from
// before are no longer read); it happens when the log fills, when a handle that writes closes,
// and after a play-back.
//
// A save (under the writer lock and the exclusive pages lock) goes:
//   1. Append: the record is written after the last one and synced; then the header says
//      "applying" and the change counter goes up by one. The header is written but not synced
//      (other handles read it from memory; after a power loss it is not trusted), so a save
//      costs the disk one block write: the record's. The first record of a log is synced with
//      the header, which holds the log's salt.
//   2. The pages go into the database file.
//   3. EndApply: the header says "idle".
// A handle that finds "applying" while no writer holds the writer lock knows the writer died
// before step 3 and plays the records back. So it does with a whole record just past the
// header's end: its sync succeeded but the header could not say so (the writer died, or the
// header's write failed).
//
// A journal belongs to its file by what the two hold, not by where the file lies: each record
// keeps, for every page it changes, the sums of the whole page before the save and after it
// (page_changes.h), and the database's size before the save. A file copied with its journal,
// moved to another disk, restored from a backup of both, or found under another device number
// after a restart (a disk enumerated in another order, a volume mounted again) is another
// inode or device, but the same pages. Its records are set against the file page by page:
// whatever state between the first save and the last a page is in, even torn between two by a
// power loss, the bytes no record writes are the same in all of them, so the records' bytes
// written over the page in order give it as the last save left it, and that save's sum says
// whether they do. A journal whose records fit the file so is played onto it, and a copy taken
// in the middle of a save is completed as the original would be. A journal whose records do
// not fit (another file's, or this one changed without the journal), or that nothing in the
// file vouches for, is neither played nor dropped: the open refuses, naming both files, and
// leaves both as they are. The sums cost a save 16 bytes a page in the one record it writes,
// and no other disk write.
//
// EndApply also notes the database file's device, inode and size and the machine's boot: a
// hint, not a proof. A header that says every record went into the file (idle, on the boot that
// wrote it) while the file is the one noted, of the size noted, needs no look at the pages. A
// file of another size but the same device and inode, on the same boot, was changed without
// the journal after its saves went in (they were in this very file): it is synced as it is and
// the log starts afresh. In every other case the pages decide. At open, records since the last
// checkpoint are set against the file when the machine has started since they were written (a
// power loss may have cost the file their pages) or the header says a save was going in.
//
// The header's and the records' bytes are laid out in journal_format.h. Journals of older
// builds (magic "OSTJRNL2", records without the size before and the sums) are still read: their
// records are played onto the file they note (device and inode), since nothing else tells their
// file; beside any other file they are refused.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "jet/status.h"
#include "journal/file_measure.h"
#include "journal/journal_format.h"
#include "journal/journal_replay.h"

namespace jet {

class Journal {
 public:
  // Opens the journal of `database_path` when there is one; a missing one is made by the first
  // Append. kNotADatabase when something that is not a regular file has its name.
  static Result<std::unique_ptr<Journal>> Open(const std::string& database_path, bool writable);
  // The journal's name for a database at `database_path`.
  static std::string PathFor(const std::string& database_path);
  ~Journal();

  const std::string& path() const { return path_; }

  // The change counter; 0 for a journal that has never seen a save.
  Result<uint64_t> ReadCounter();
  // The counter, and whether a save may be going into the file (or the header was read while
  // it changed): then the counter is to be read again under the shared pages lock.
  struct State {
    uint64_t counter = 0;
    bool unsettled = false;
  };
  Result<State> ReadState();
  // Makes sure this handle uses the journal now at its path: one made since this handle
  // opened, or another that replaced it (the journal was deleted, and a handle made a new one).
  // Returns whether the journal changed; then what this handle knew of the file is stale.
  Result<bool> Follow();
  // Whether a save is made that the file may not hold whole: a writer was putting it into the
  // file (step 3) when it last wrote the header, or its record is past the header's end.
  Result<bool> IsApplying();
  // Under the writer lock, before a save is built: IsApplying, with the header read once for
  // the whole save. No other handle writes the journal while the lock is held, so the Append
  // and EndApply of this save take the header from here, and `database` (the file as measured
  // under the lock) in place of measuring the file again. The counter read is in *counter.
  // EndSave (or the save's Append, or a PlayBack) forgets it.
  // REQUIRES: the writer lock is held.
  Result<bool> BeginSave(const FileIdentity& database, uint64_t* counter);
  void EndSave() { snapshot_.reset(); }
  // Whether records since the last checkpoint may be missing from the database file: the
  // machine was started again since they were written, or a writer died applying them.
  Result<bool> MayNeedPlayBack(platform::FileHandle database_fd);

  // Step 1: the record of a save: `changes` (see page_changes.h) of `pages` pages, leaving the
  // database `new_size` bytes long; synced before it returns. `sums` holds the PageSums of the
  // pages in the order of `changes` (8 bytes before, 8 kept, each); when empty they are taken
  // from the pages in `database_fd`. A full log is checkpointed first, which syncs
  // `database_fd`; so is a log of a file changed since its last save without the journal.
  // Returns the new change counter once the save is made. An error means it is not (its record
  // is wiped, and the wipe synced), except kUncertain: the record could be neither synced nor
  // wiped, and the save may or may not be played into the file by the next open. Trouble after
  // the sync (the header could not be written) goes to `trouble`: the save is made, and the
  // file is to be completed by PlayBack.
  // REQUIRES: the writer lock and the exclusive pages lock are held.
  Result<uint64_t> Append(std::string_view changes, uint32_t pages, size_t page_size,
                          uint64_t new_size, platform::FileHandle database_fd, Status* trouble,
                          std::string_view sums = {});
  // Step 3: the header says "idle" and notes the file as it is now.
  // REQUIRES: the writer lock and the exclusive pages lock are held, as for the save's Append.
  Status EndApply(platform::FileHandle database_fd);
  // Forgets the save Append began, when it is to be completed by PlayBack instead of EndApply.
  void ForgetApply() {
    current_.reset();
    after_.reset();
  }

  // Plays every record since the last checkpoint into `database_fd` where the file differs
  // from it, syncs the file when anything was written, and checkpoints. `changed` (may be null)
  // tells whether the file was written. Needs a journal opened for writing when the file
  // differs; a read-only journal only compares. kCorrupt, with nothing written to either file,
  // when the records do not fit the file (see above).
  // REQUIRES: the writer lock and the exclusive pages lock are held, unless the journal was
  // opened read-only (then it only compares, and writes nothing).
  Status PlayBack(platform::FileHandle database_fd, bool* changed);
  // Syncs `database_fd` and starts the log afresh; nothing when it holds no records.
  Status Checkpoint(platform::FileHandle database_fd);

  // Tests act out a restart of the machine by giving the boot another name (16 bytes).
  static void OverrideBootIdForTest(const std::string& id);
  // The database's name, from the journal's.
  std::string database_path() const;

 private:
  Journal(std::string path, platform::FileHandle fd, bool writable)
      : path_(std::move(path)), fd_(fd), writable_(writable) {}

  struct Header {
    uint32_t version = 3;  // 2: written by an older build (no sums in its records)
    uint64_t counter = 0;
    uint64_t salt = 0;
    uint32_t state = 0;  // 0 idle, 1 applying
    uint32_t page_size = 0;
    uint64_t end = JournalFormat::kFirstRecord;
    // What the database file was when the last save left it: the same file (device and
    // inode) of the size that save left. Its times are not asked for (see file_measure.h).
    FileIdentity db;
    std::string boot;  // 16 bytes, or empty
  };
  Result<bool> ReadHeader(Header* out, bool* torn = nullptr);
  // Opens the file at path_ when there is one (creating it when `create`).
  Status OpenAtPath(bool create);
  // IsApplying of a header (`read`: there was one).
  Result<bool> Applying(const Header& header, bool read);
  // Whether a whole record of the header's salt lies at the header's end.
  Result<bool> HoldsUncountedRecord(const Header& header);
  struct Record;
  // The one record reader: the record at `at` into *out when a whole one of the header's salt
  // and version lies there (kWhole), else why there is none, in a journal of `journal_size`
  // bytes (0: measured when a record's head is found).
  Result<RecordFound> ReadRecord(const Header& header, uint64_t at, uint64_t journal_size,
                                 Record* out);
  // The steps of PlayBack. Whether every record went into the file the header notes: it says
  // "idle", on this boot, and no whole record lies past its end.
  Result<bool> AllRecordsApplied(const Header& header);
  // Sets each whole record since the last checkpoint against the file's pages, in order, up to
  // the first that is not one.
  Status ReplayRecords(const Header& header, PageReplay* replay);
  // Why the records do not fit the file (`same_file`: the one the header notes), or empty.
  std::string Misfit(const Header& header, const PageReplay& replay, const PageReplay::Fit& fit,
                     bool same_file) const;
  // Writes the pages the records change and gives the file its size after them; *wrote says
  // whether anything was written. kReadOnly when the file must change and this handle does not
  // write.
  Status WriteReplay(const PageReplay& replay, platform::FileHandle database_fd, size_t page_size,
                     bool* wrote);
  // After the pages went in: syncs the file and starts the log afresh, noting the file.
  Status CheckpointAfterPlayBack(Header* header, platform::FileHandle database_fd, bool wrote);
  // A record at `at` whose sync failed is made unreadable, on the disk; false when that could
  // not be made sure of (then the record may still be played).
  bool Wipe(uint64_t at);
  // The refusal of a journal whose records do not fit the file.
  Status NotThisFilesJournal(const std::string& why) const;
  Status WriteHeader(const Header& header);
  Status StartAfresh(Header* header);
  // Syncs the database file as it is, starts the log afresh and writes the header, noting the
  // file as `file`.
  Status SyncAndStartAfresh(Header* header, platform::FileHandle database_fd,
                            const FileIdentity& file);
  Status Reserve();

  // The header as Append left it, for EndApply of the same save.
  std::unique_ptr<Header> current_;
  // What BeginSave read and was told: the header (`read` when there was one), and the file.
  struct Snapshot {
    Header header;
    bool read = false;
    FileIdentity database;
  };
  std::unique_ptr<Snapshot> snapshot_;
  // The file as a save begun with BeginSave leaves it, for its EndApply (else it is measured).
  std::unique_ptr<FileIdentity> after_;
  // The file this handle's descriptor is (it stays that file while open), for Follow.
  uint64_t fd_device_ = 0;
  uint64_t fd_inode_ = 0;

  std::string path_;
  platform::FileHandle fd_ = platform::kNoFile;
  bool writable_ = false;
  bool reserved_ = false;  // the log's space is written (Reserve)
  // A record whose sync failed could not be wiped: this handle writes no more saves.
  bool untrusted_ = false;
};

}  // namespace jet
