// What the engine reports after a save was made: the save is on the disk in its journal, but
// writing the file's pages met trouble, and the engine completes the file from the journal later
// (jet::Database::TakeWarnings). The change is kept; the user is told so, once.
//
// The data layer shows no window: whoever saves hands the database here after the save, and the
// warnings go to the sink the program sets (the screens' layer shows them, see
// engine_warning_messages.h). Without a sink they go to the log.
#pragma once

#include <QStringList>
#include <functional>

namespace jet {
class Database;
}

namespace enginewarnings {

// Takes the warnings of `db`'s saves so far and hands them to the sink, if there are any.
void collect(jet::Database& db);

// Hands `warnings` to the sink.
void report(const QStringList& warnings);

void setSink(std::function<void(const QStringList&)> sink);

}  // namespace enginewarnings
