// The steps stored for one part, as the part screen lists them.
//
// Four parallel columns of text: row k of each describes the k-th matching step of
// PROCESS_PLAN_STEP in table order. A step matches when its PART_ID, in its text form, equals
// the part ID text exactly (IdTextMatch). A matching step without a value in a listed field
// shows that field empty, so the rows stay aligned.
//
// The screen refills its lists on every keystroke in the part ID. StepTableCopy holds the five
// fields of every step in memory, so a refill filters memory; the copy is read again only when
// the database's data version (RecordSource::dataVersion) moved since the last read, that is
// when some save, by this program or another, may have changed the table. Whole numbers are
// read a block of rows at a time (Cursor::ReadWholeNumbers), so the read costs about a scan.
#pragma once

#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "jet/database.h"
#include "jet/status.h"

struct StepRows {
  QStringList processPlanIds;
  QStringList operations;
  QStringList machines;
  QStringList machineTimes;

  int size() const { return static_cast<int>(processPlanIds.size()); }
};

class StepTableCopy {
 public:
  // Reads every row of `steps` (a cursor on PROCESS_PLAN_STEP) from the first, once, leaving
  // the cursor at the end. Fails when the file cannot be read or the table lacks one of the five
  // fields; the copy then holds the rows read before the failure.
  jet::Status load(jet::Cursor& steps);

  // Reads the table again unless `version`, the database's data version asked just now, is the
  // one of the last successful load. No version (the file could not be asked) always reads.
  jet::Status refresh(jet::Cursor& steps, std::optional<uint64_t> version);
  // Makes the next refresh read the table again.
  void invalidate() { loaded_.reset(); }

  // Adds the steps of `partIdText` to `rows`, in table order.
  void find(const QString& partIdText, StepRows* rows) const;

  int size() const { return rows_; }

 private:
  // One field of every row: whole numbers kept as numbers, other kinds as their text form.
  struct Column {
    bool whole = false;
    std::vector<int64_t> numbers;
    std::vector<uint8_t> present;  // 0 for a null value
    std::vector<QString> texts;

    void clear();
    void read(const jet::Cursor& cursor, int column);
    QString text(size_t row) const;
  };

  // The rows of a table whose five fields are all whole numbers, read a block at a time.
  jet::Status loadWholeNumbers(jet::Cursor& steps, const int* positions, size_t expected);

  // PART_ID first, then the four listed fields.
  std::array<Column, 5> columns_;
  int rows_ = 0;
  std::optional<uint64_t> loaded_;  // the data version the copy was read at
};

// Reads `steps` once and adds the steps of `partIdText` to `rows`; on failure `rows` holds what
// was found before it.
jet::Status findStepsOfPart(jet::Cursor& steps, const QString& partIdText, StepRows* rows);
