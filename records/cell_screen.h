// The cell screen: browse, add and edit cells, and assign machines to them.
//
// In edit mode a machine picker lists every machine ("id,description"); "Select  ->" adds the
// chosen machine to Text3 ("3,5,2") and "CONFIRM" writes one MACHINE_CELL_XREF record per
// chosen machine for the cell shown. In browse mode "REFRESH" lists the machines assigned to
// the cell shown. Data1's bar stays usable in both modes.
#pragma once

#include <QWidget>

#include "records/machine_choice.h"

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class RecordEditingPattern;
class RecordSource;

class CellScreen : public QWidget {
  Q_OBJECT

 public:
  explicit CellScreen(QWidget* parent = nullptr);

  const ChosenMachines& chosenMachines() const { return chosen_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void enterEditMode();
  void returnToBrowseMode();
  void selectMachine();
  void confirmMachines();
  void refreshMachineList();

 private:
  // The constructor's steps, in order: the controls, the record editing pattern on CELL with the
  // boxes it binds, the focus order, the picker hidden, then the record sources opened and the
  // signals connected.
  void buildControls();
  void setUpRecordEditing();
  void setFocusOrder();
  void openSources();

  void fillMachineList();
  void showPicker(bool shown);

  RecordEditingPattern* pattern_;
  RecordSource* assignmentSource_;  // "Data2", on MACHINE_CELL_XREF
  RecordSource* machineSource_;     // "Data3", on MACHINE
  ChosenMachines chosen_;

  // The controls, each made under its object name ("Text1" and so on), which the focus order
  // and the tests go by.
  QLabel* titleLabel_;                // Label1
  QLabel* cellIdLabel_;               // Label2
  QLabel* descriptionLabel_;          // Label3
  QLabel* refreshLabel_;              // Label4, under "REFRESH"
  QLabel* pickerLabel_;               // Label5, beside the machine picker
  QLineEdit* cellIdBox_;              // Text1: CELL_ID
  QLineEdit* descriptionBox_;         // Text2: CELL_DESCRIPTION
  QLineEdit* chosenMachinesBox_;      // Text3: the chosen machine numbers
  QComboBox* machinePicker_;          // Combo1
  QPushButton* refreshButton_;        // Command5: "REFRESH"
  QPushButton* selectMachineButton_;  // Command6: "Select  ->"
  QPushButton* confirmButton_;        // Command7: "CONFIRM"
  QListWidget* assignedMachineList_;  // List1: the machines assigned to the cell shown
};
