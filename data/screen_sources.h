// How a screen opens and closes its record sources and tells the user what they could not do.
//
// Record sources show no window: they return their failures. A screen opens and closes them
// here, and the failures are shown over the screen in OK-only messages, each once: the sources
// of one screen that fail to open alike one after the other (no database file) give one
// message, not one each.
#pragma once

#include <vector>

class QWidget;
class RecordSource;

namespace screensources {

// Opens `sources` in the order given (a source already open stays as it is).
void open(QWidget* screen, const std::vector<RecordSource*>& sources);

// Closes `sources`, writing what was typed into them; a refusal, which loses that typing, is
// shown.
void close(QWidget* screen, const std::vector<RecordSource*>& sources);

}  // namespace screensources
