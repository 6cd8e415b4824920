/*
 * Opens and closes a screen's sources in list order, showing failures through messages::show and
 * keeping the outcome of opening as a property of the screen.
 */
#include "forms/screen_sources.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include "forms/messages.h"
#include "record_source/record_source.h"

namespace screensources {

namespace {

// Kept on the screen itself, so that any screen can be asked without a base class.
constexpr char kOpenFailed[] = "screenSourcesOpenFailed";

}  // namespace

bool open(QWidget* screen, const std::vector<RecordSource*>& sources) {
  QString lastShown;
  bool allOpen = true;
  for (RecordSource* source : sources) {
    if (source->open()) continue;
    allOpen = false;
    // Compares with the last shown text only: failures A, A, B, A show A, B, A.
    if (source->errorText() == lastShown) continue;
    lastShown = source->errorText();
    messages::show(screen, lastShown);
  }
  if (screen) screen->setProperty(kOpenFailed, !allOpen);
  return allOpen;
}

bool openFailed(const QWidget* screen) {
  // A property never set reads as an invalid QVariant, which toBool() turns into false.
  return screen && screen->property(kOpenFailed).toBool();
}

void close(QWidget* screen, const std::vector<RecordSource*>& sources) {
  for (RecordSource* source : sources)
    if (!source->close()) messages::show(screen, source->errorText());
}

}  // namespace screensources
