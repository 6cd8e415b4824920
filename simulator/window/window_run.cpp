#include "simulator/window/window_run.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "simulator/window/background_run.h"
#include "simulator/window/plant_window.h"
#include "simulator/window/window_watcher.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace simulator {

namespace {

// Where no platform is asked for, one that cannot reach the display falls back to one without a
// screen instead of ending the program (with the run in it).
void allowFallbackPlatform() {
#ifndef _WIN32
  const char* asked = std::getenv("QT_QPA_PLATFORM");
  if (asked != nullptr && asked[0] != '\0') return;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  std::string platforms;
  if (wayland != nullptr && wayland[0] != '\0') platforms += "wayland;";
  if (x11 != nullptr && x11[0] != '\0') platforms += "xcb;";
  setenv("QT_QPA_PLATFORM", (platforms + "offscreen").c_str(), 1);
#endif
}

// The desktop program starts `plant` minimised where the system knows of it (the start-up
// information asks for it); the window then opens so and flashes when the run ends.
bool startedMinimised() {
#ifdef _WIN32
  STARTUPINFOW info{};
  info.cb = sizeof info;
  GetStartupInfoW(&info);
  return (info.dwFlags & STARTF_USESHOWWINDOW) != 0 &&
         (info.wShowWindow == SW_SHOWMINIMIZED || info.wShowWindow == SW_SHOWMINNOACTIVE ||
          info.wShowWindow == SW_MINIMIZE);
#else
  return false;
#endif
}

}  // namespace

int runPlantWithWindow(const std::vector<std::string>& args, std::ostream& errors,
                       bool closeWhenDone, int argc, char** argv) {
  // Before the run's thread starts: it reads the environment, and changing the environment
  // while another thread reads it is not safe.
  allowFallbackPlatform();
  WindowWatcher watcher;
  BackgroundRun run(args, errors, watcher);

  QApplication application(argc, argv);
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    return run.wait();
  }
  PlantWindow window(watcher, closeWhenDone);
  if (startedMinimised()) {
    window.showMinimized();
  } else {
    window.show();
    window.raise();
    window.activateWindow();
  }
  application.exec();
  // Closed while the run goes on: it stops, and writes the results so far.
  watcher.control().requestStop();
  const int exitCode = run.wait();
  // Everything the run leaves is written and closed by now; what remains is memory and the
  // connection to the display, which the system takes back. Ending here spares taking the
  // window system apart piece by piece, which can take longer than a short run.
  errors.flush();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

}  // namespace simulator
