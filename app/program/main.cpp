// Start-up: shows the main screen and waits for the user. The program reads no command line,
// environment variable or settings file of its own, beyond answering --help and --version
// (before any window system is touched, so they work without a display); it ends when its
// last window closes.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/main_screen.h"
#include "app/maximized.h"
#include "app/screens.h"
#include "forms/engine_warning_messages.h"

namespace {

constexpr char kHelp[] = R"(Usage: ostrevan [--help | --version]

Opens the main screen of Ostrevan-Sim, from which the plant's parts, machines and cells are
edited and simulation runs are prepared and started. The plant database is "C:\Ostrevan.mdb"
and the simulator is started as "c:/files/clear" and "c:/files/plant"; on Linux drive C is the
folder ~/.local/share/Ostrevan/drive_c (or $XDG_DATA_HOME/Ostrevan/drive_c). The program reads
no other argument.

Options:
  --help     show this text and exit
  --version  show the version and exit

To create the demo database and install the stand-in simulator once:
  ostrevan-initdb --if-missing --with-stand-in-simulator
)";

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("ostrevan (Ostrevan-Sim) " OSTREVAN_VERSION);
    return 0;
  }
  QApplication application(argc, argv);
  enginewarnings::showInMessages();
  Screens screens;
  auto* main = new MainScreen(screens);
  main->setAttribute(Qt::WA_DeleteOnClose);
  showScreenMaximized(main);
  return application.exec();
}
