// Reading the Run Simulation screen's tables into plain values, on the engine's cursors: the
// records of FINAL, and the failure rates of the first MACHINE records. Every walk starts from
// the first record, so it sees what was saved since the cursor was opened.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "base/outcome.h"
#include "jet/value.h"
#include "plant_run/final_table.h"

namespace jet {
class Cursor;
}

namespace finaltable {

// A stored value read as a whole number; the text form is kept only when it does not convert.
WholeField wholeField(const jet::Value& value);

// "The table FINAL could not be read: <why>.": how a failed read of a table is told.
Failure readFailure(const QString& table, const QString& why);

// Walks `final` (a cursor on FINAL) from its first record, handing each record to `visit` until
// it returns false or the table ends.
Outcome<> forEachRecord(jet::Cursor& final, const std::function<bool(const Record&)>& visit);

// Collects the part types of the run table through `final`.
Collection collectFrom(jet::Cursor& final);

// Every record of the run table, for the command line.
Outcome<std::vector<Record>> readAll(jet::Cursor& final);

// The text forms of the Failure_rate of the first `count` records of `machines` in table
// order (fewer when the table is shorter), with the user's locale decimal separator.
Outcome<QStringList> readFailureRates(jet::Cursor& machines, int count);

}  // namespace finaltable
