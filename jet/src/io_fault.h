// Failures of the disk, acted out for tests: a step of the save path is made to fail with EIO
// as a failing disk makes it fail, so that tests can show what the engine promises then.
#pragma once

namespace jet {

enum class IoStep {
  kJournalSync,         // the sync of a save's journal record
  kJournalHeaderWrite,  // a write of the journal's header
  kDatabaseWrite,       // a write of a save's pages into the database file
};

// The next `times` times `step` is reached, it fails.
void FailIoForTest(IoStep step, int times = 1);
// Whether `step` is to fail now; the caller then reports platform::DiskFailure().
bool IoFails(IoStep step);

}  // namespace jet
