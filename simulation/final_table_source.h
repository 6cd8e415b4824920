// Reading the Run Simulation screen's tables through its record sources into plain values: the
// records of FINAL, and the failure rates of the first MACHINE records. Every walk starts from
// the first record, so it sees what was saved since the screen opened.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "jet/value.h"
#include "simulation/final_table.h"

class RecordSource;

namespace finaltable {

// A stored value read as a whole number; the text form is kept only when it does not convert.
WholeField wholeField(const jet::Value& value);

// Walks `final` from its first record, handing each record to `visit` until it returns false
// or the table ends. Returns an empty text, or why the table could not be read.
QString forEachRecord(RecordSource& final, const std::function<bool(const Record&)>& visit);

// Collects the part types of the run table through `final`.
Collection collectFrom(RecordSource& final);

// Every record of the run table, for the command line.
QString readAll(RecordSource& final, std::vector<Record>* records);

// The text forms of the Failure_rate of the first `count` records of `machines` in table
// order (fewer when the table is shorter), with the user's locale decimal separator.
QString readFailureRates(RecordSource& machines, int count, QStringList* rates);

}  // namespace finaltable
