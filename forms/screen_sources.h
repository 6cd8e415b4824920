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

// Opens `sources` in the order given (a source already open stays as it is); whether all of
// them are open. The screen remembers the answer for openFailed().
bool open(QWidget* screen, const std::vector<RecordSource*>& sources);

// Whether the last open() of `screen` left a source closed: the screen's failure was shown, and
// whoever opens screens does not keep it, so that the next opening looks for the file afresh.
bool openFailed(const QWidget* screen);

// Closes `sources`, writing what was typed into them; a refusal, which loses that typing, is
// shown.
void close(QWidget* screen, const std::vector<RecordSource*>& sources);

}  // namespace screensources
