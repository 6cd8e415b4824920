// Failures of the disk and crashes, acted out for tests: a step of the save path is made to fail
// with EIO as a failing disk makes it fail, or the process ends at once as it reaches the step,
// so that tests can show what the engine promises then. Every step also counts how often it is
// reached, so that a test can see a step that leaves no trace in the files (a folder's sync).
#pragma once

namespace jet {

enum class IoStep {
  kJournalRecordWrite,  // the write of a save's journal record, before it
  kJournalSync,         // the sync of a save's journal record (the write and sync of a later
                        // record, as one call: its bytes are written, the call then fails)
  kJournalHeaderWrite,  // a write of the journal's header
  kDatabaseWrite,       // a write of a save's pages into the database file
  kJournalWipe,         // the wipe of a record whose sync failed (its write or its sync)
  kJournalFolderSync,   // the sync of the journal's folder when the journal is made
};
inline constexpr int kIoSteps = 6;

// The next `times` times `step` is reached, it fails.
void FailIoForTest(IoStep step, int times = 1);
// Whether `step` is to fail now; the caller then reports platform::DiskFailure().
bool IoFails(IoStep step);
// How many times `step` was reached (asked whether it fails) in this process.
int IoReachedForTest(IoStep step);
// The `nth` time (from 1) `step` is reached, the process ends at once with kCrashedForTest, as
// a crash or a kill at that instant would end it; 0: never.
void CrashAtForTest(IoStep step, int nth);
inline constexpr int kCrashedForTest = 86;

// The same for a program started by a test (the command-line tool): at the first step reached,
// the environment variable OSTREVAN_IO_FAULTS_FOR_TEST, when set, is read as a list of
// "fail:STEP:TIMES" and "crash:STEP:NTH" separated by commas, STEP a name below.
inline constexpr const char* kIoStepNames[kIoSteps] = {
    "journal-record-write", "journal-sync", "journal-header-write",
    "database-write",       "journal-wipe", "journal-folder-sync"};

}  // namespace jet
