// The program's database, the mapped "C:\Ostrevan.mdb": opening it shared and writable, and
// what its refusals mean to the user. Every record source opens its own handle this way; so
// does a program that works on the plant without screens.
#pragma once

#include <QString>
#include <memory>

#include "base/outcome.h"
#include "jet/database.h"

namespace plantdb {

// How messages name the database: the fixed path, and the local one in brackets when the two
// differ ("C:\Ostrevan.mdb (/home/ann/.local/share/Ostrevan/drive_c/Ostrevan.mdb)").
QString shownPath();

// Opens the database for reading and writing. Fails with "The database ... could not be
// opened: ..." and the reason: the file is missing, read-only, not an Access 2000 database,
// protected by a password, locked by another program.
Outcome<std::unique_ptr<jet::Database>> open();

// What a refused write means to the user: a duplicate key is "another record already has this
// value (...)"; other refusals give the engine's own message.
QString refusalReason(const jet::Status& status);

}  // namespace plantdb
