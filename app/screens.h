// Screens: opens each of the program's screens at most once.
//
// Opening a screen that is not open loads it (constructing a screen opens its record sources and
// runs its load action) and shows it maximised, without blocking. A screen that could not open
// its record sources has said why and is not shown: the opening returns nullptr. Opening a screen that is open
// brings it to the front as the user left it. A closed screen is gone: the next opening loads it
// anew. The screens are top-level windows of their own, not children of the main screen, so that
// closing the main screen leaves them open; the program ends when its last window closes.
#pragma once

#include <QPointer>
#include <QWidget>

class CellSelectionScreen;
class RunSimulationScreen;
class PartScreen;
class MachineScreen;
class CellScreen;

class Screens {
 public:
  Screens() = default;
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  CellSelectionScreen* openCellSelection();
  RunSimulationScreen* openRunSimulation();
  PartScreen* openParts();
  MachineScreen* openMachines();
  CellScreen* openCells();

 private:
  QPointer<CellSelectionScreen> cellSelection_;
  QPointer<RunSimulationScreen> runSimulation_;
  QPointer<PartScreen> parts_;
  QPointer<MachineScreen> machines_;
  QPointer<CellScreen> cells_;
};
