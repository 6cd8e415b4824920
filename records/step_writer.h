// Writes the steps entered for a new part into PROCESS_PLAN_STEP.
//
// One record per pending step, in the order entered, each saved before the next is begun, with
// PROCESS_PLAN_ID, OPERATION_NO, MACHINE_ID and MACHINE_TIME set from the step and PART_ID from
// the part ID text as typed (the database converts it to the column's kind).
//
// The part ID text is checked first, so that a text the column cannot take, or an empty one,
// writes no step at all rather than some of them. Written steps leave `pending`; if the
// database refuses a record, the steps from that one on stay pending, so nothing entered is
// lost.
#pragma once

#include <QString>

#include "base/outcome.h"
#include "records/pending_steps.h"

class RecordSource;

// The check of the part ID text made before any of `entered` steps is written: not empty, and
// taken by the PART_ID column of `steps`. Fails with the message for the user.
Outcome<> checkPartIdOfSteps(RecordSource& steps, const QString& partIdText, int entered);

// Writes every pending step (none is no failure). Fails with a message for the user that says
// what was written and what is kept.
Outcome<> writePendingSteps(RecordSource& steps, const QString& partIdText, PendingSteps& pending);
