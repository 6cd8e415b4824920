// Shows the engine's warnings after a save (engine_warnings.h) in one OK-only message: every
// warning of the same moment once, saying that the change was kept.
#pragma once

#include <QString>
#include <QStringList>

namespace enginewarnings {

// The message for `warnings`, each said once.
QString keptMessage(const QStringList& warnings);

// Sends the engine's warnings to an OK-only message, shown once the save's own work is done
// (the warnings of one moment gathered into one message).
void showInMessages();

}  // namespace enginewarnings
