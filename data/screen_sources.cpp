#include "data/screen_sources.h"

#include <QString>

#include "data/messages.h"
#include "data/record_source.h"

namespace screensources {

void open(QWidget* screen, const std::vector<RecordSource*>& sources) {
  QString lastShown;
  for (RecordSource* source : sources) {
    if (source->open()) continue;
    if (source->errorText() == lastShown) continue;
    lastShown = source->errorText();
    messages::show(screen, lastShown);
  }
}

void close(QWidget* screen, const std::vector<RecordSource*>& sources) {
  for (RecordSource* source : sources)
    if (!source->close()) messages::show(screen, source->errorText());
}

}  // namespace screensources
