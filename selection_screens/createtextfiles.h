// The Run Simulation screen: writes the simulator's input files from the run table FINAL
// ("CREATE TEXT FILES"), starts the simulator with the number of parts typed here ("RUN
// SIMULATION"), or closes without doing anything ("CANCEL").
//
// Both record sources are hidden: Data1 on FINAL, Data3 on MACHINE. Every action reads its
// table from the first record, so it sees a run table rewritten while the screen stayed open.
// All reading and checking is done before a file is written or a program is started; what
// cannot be done is said in an OK-only message, and the screen stays open for another try.
#pragma once

#include <QWidget>

#include "base/outcome.h"

class QLabel;
class QLineEdit;
class QPushButton;
class RecordSource;
namespace jet {
class Cursor;
}

class RunSimulationScreen : public QWidget {
  Q_OBJECT

 public:
  explicit RunSimulationScreen(QWidget* parent = nullptr);

 protected:
  // Closes the record sources with the screen.
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void createTextFiles();  // Command1
  void runSimulation();    // Command3
  void cancel();           // Command2

 private:
  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command2 = nullptr;
  static Outcome<jet::Cursor*> cursorOf(RecordSource& source);

  RecordSource* Data1 = nullptr;
  RecordSource* Data3 = nullptr;
};
