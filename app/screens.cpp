#include "app/screens.h"

#include "app/maximized.h"
#include "base/paths.h"
#include "forms/screen_sources.h"
#include "records/cell_screen.h"
#include "records/machine_screen.h"
#include "records/part_screen.h"
#include "selection_screens/cell_selection_screen.h"
#include "selection_screens/run_simulation_screen.h"
#ifdef OSTREVAN_PART_MIX_WINDOW
#include "experiment/window/part_mix_window.h"
#endif

namespace {

// Brings an open screen to the front as the user left it: maximised or restored to a smaller
// window. A minimised screen comes back in the state it had before (Qt keeps the maximised
// flag beside the minimised one).
void bringToFront(QWidget* screen) {
  if (screen->windowState() & Qt::WindowMinimized)
    screen->setWindowState(screen->windowState() & ~Qt::WindowMinimized);
  screen->show();
  screen->raise();
  screen->activateWindow();
}

// Shows a freshly loaded screen, maximised and without blocking; it is deleted when closed.
void showLoaded(QWidget* screen) {
  screen->setAttribute(Qt::WA_DeleteOnClose);
  showScreenMaximized(screen);
  screen->raise();
  screen->activateWindow();
}

// Opens the screen held in `slot`: brings it to the front when open, else loads it. A screen
// whose record sources could not open (no database file yet, say) has shown why while loading
// and is not kept: no empty screen stays behind the message, and the next opening loads it anew
// and looks for the file again.
template <typename Screen, typename Setup>
Screen* open(QPointer<Screen>& slot, Setup setup) {
  if (slot) {
    bringToFront(slot);
    return slot;
  }
  slot = new Screen();
  setup(slot.data());
  if (screensources::openFailed(slot)) {
    delete slot.data();
    return nullptr;
  }
  showLoaded(slot);
  return slot;
}

void noSetup(QWidget*) {}

}  // namespace

CellSelectionScreen* Screens::openCellSelection() {
  return open(cellSelection_, [this](CellSelectionScreen* screen) {
    screen->setRunSimulationOpener([this] { openRunSimulation(); });
#ifdef OSTREVAN_PART_MIX_WINDOW
    // Each "COMPARE PART MIXES..." opens a window of its own, for the cell then selected.
    screen->setPartMixOpener([](const PartMixRequest& request) {
      auto* window = new PartMixWindow(
          request, paths::localPath(QString::fromLatin1(paths::kDatabase)).toStdString());
      window->resize(1200, 860);
      window->show();
      window->raise();
      window->activateWindow();
    });
#endif
  });
}

RunSimulationScreen* Screens::openRunSimulation() { return open(runSimulation_, noSetup); }
PartScreen* Screens::openParts() { return open(parts_, noSetup); }
MachineScreen* Screens::openMachines() { return open(machines_, noSetup); }
CellScreen* Screens::openCells() { return open(cells_, noSetup); }
