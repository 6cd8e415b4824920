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
  void fillMachineList();
  void showPicker(bool shown);

  RecordEditingPattern* pattern_;
  RecordSource* Data2;  // MACHINE_CELL_XREF
  RecordSource* Data3;  // MACHINE
  ChosenMachines chosen_;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* Text1;  // CELL_ID
  QLineEdit* Text2;  // CELL_DESCRIPTION
  QLineEdit* Text3;  // the chosen machine numbers
  QComboBox* Combo1;
  QPushButton* Command5;  // "REFRESH"
  QPushButton* Command6;  // "Select  ->"
  QPushButton* Command7;  // "CONFIRM"
  QListWidget* List1;
};
