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
  void createTextFiles();  // "CREATE TEXT FILES"
  void runSimulation();    // "RUN SIMULATION"
  void cancel();           // "CANCEL"

 private:
  // The constructor's steps, in order: the controls, the focus order, the buttons connected,
  // then the hidden record sources made and opened.
  void buildControls();
  void setFocusOrder();
  void connectButtons();
  void openSources();

  static Outcome<jet::Cursor*> cursorOf(RecordSource& source);

  // The controls, each made under its object name ("Text1" and so on), which the focus order
  // and the tests go by.
  QLabel* titleLabel_ = nullptr;                  // Label2
  QLabel* partCountLabel_ = nullptr;              // Label1
  QLineEdit* partCountBox_ = nullptr;             // Text1: the number of parts to simulate
  QPushButton* createTextFilesButton_ = nullptr;  // Command1
  QPushButton* runSimulationButton_ = nullptr;    // Command3
  QPushButton* cancelButton_ = nullptr;           // Command2

  RecordSource* runTableSource_ = nullptr;  // "Data1", on FINAL
  RecordSource* machineSource_ = nullptr;   // "Data3", on MACHINE
};
