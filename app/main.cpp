// Start-up: shows the main screen and waits for the user. The program reads no command line,
// environment variable or settings file of its own; it ends when its last window closes.
#include <QApplication>

#include "app/mainscreen.h"
#include "app/maximized.h"
#include "app/screens.h"
#include "data/engine_warning_messages.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  enginewarnings::showInMessages();
  Screens screens;
  auto* main = new mainscreen(screens);
  main->setAttribute(Qt::WA_DeleteOnClose);
  showScreenMaximized(main);
  return application.exec();
}
