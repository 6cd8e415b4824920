#include "simulator/window/window_run.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "simulator/programs.h"
#include "simulator/window/plant_window.h"
#include "simulator/window/window_watcher.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "simulator/window/window_process.h"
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

// Shows the window until it is closed (not at all without a usable display), then calls `end`,
// which ends the process: the window system is left as it is, not taken apart piece by piece,
// which can take longer than a short run. A window closed while the run goes on stops it; the
// run still writes the results so far.
[[noreturn]] void showWindow(WindowWatcher& watcher, bool closeWhenDone, int argc, char** argv,
                             const std::function<void()>& end) {
  QApplication application(argc, argv);
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) end();
  PlantWindow window(watcher, closeWhenDone);
  // Closing by itself, the window is done with the run as soon as it has taken in its end.
  if (closeWhenDone) QObject::connect(&window, &PlantWindow::runEnded, [&end] { end(); });
  if (startedMinimised()) {
    window.showMinimized();
  } else {
    window.show();
    window.raise();
    window.activateWindow();
  }
  application.exec();
  watcher.control().requestStop();
  end();
  std::abort();  // `end` does not return
}

}  // namespace

int runPlantWithWindow(const std::vector<std::string>& args, std::ostream& errors,
                       bool closeWhenDone, int argc, char** argv) {
#ifndef _WIN32
  auto window = WindowProcess::start([&](WindowSide& side) {
    allowFallbackPlatform();
    showWindow(side.watcher(), closeWhenDone, argc, argv, [&side] { side.done(); });
  });
  if (window != nullptr) {
    const int exitCode = runPlant(args, errors, &window->watcher());
    window->waitForWindow();
    return exitCode;
  }
#endif
  // The run on a thread beside the window. Before the thread starts: it reads the environment,
  // and changing the environment while another thread reads it is not safe.
  allowFallbackPlatform();
  WindowWatcher watcher;
  int exitCode = 0;
  std::thread run([&] { exitCode = runPlant(args, errors, &watcher); });
  showWindow(watcher, closeWhenDone, argc, argv, [&] {
    run.join();
    errors.flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
  });
}

}  // namespace simulator
