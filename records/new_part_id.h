// Whether the part table already holds a part under the ID typed for a new part.
//
// The steps entered for a new part are written at DONE, the part record itself only when the
// part screen leaves it or closes. Where a unique index on PART_ID would refuse the new part,
// writing its steps first would leave steps without their part and split the steps of the
// existing part (which stand together in table order); DONE asks this first and writes nothing.
// Without such an index the database takes a repeated part number, and so does the screen.
#pragma once

#include <QString>

#include "base/outcome.h"
#include "jet/database.h"

// Fails with the message for the user when PART has a unique index on PART_ID alone that
// already holds the value of `partIdText`. A table that cannot be read is no failure here: the
// part's record source meets it when it writes.
Outcome<> checkPartIdIsFree(jet::Database& db, const QString& partIdText);
