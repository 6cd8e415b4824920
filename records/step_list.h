// The steps stored for one part, as the part screen lists them.
//
// Four parallel columns of text: row k of each describes the k-th matching step of
// PROCESS_PLAN_STEP in table order. A step matches when its PART_ID, in its text form, equals
// the part ID text exactly (IdTextMatch). A matching step without a value in a listed field
// shows that field empty, so the rows stay aligned.
#pragma once

#include <QStringList>

#include "jet/database.h"
#include "jet/status.h"

struct StepRows {
  QStringList processPlanIds;
  QStringList operations;
  QStringList machines;
  QStringList machineTimes;

  int size() const { return static_cast<int>(processPlanIds.size()); }
};

// Reads every row of `steps` (a cursor on PROCESS_PLAN_STEP) from the first, once, and collects
// the steps whose PART_ID matches `partIdText`. Leaves the cursor at the end. Fails only when
// the file cannot be read or the table lacks one of the five fields; `rows` then holds what was
// found before the failure.
jet::Status findStepsOfPart(jet::Cursor& steps, const QString& partIdText, StepRows* rows);
