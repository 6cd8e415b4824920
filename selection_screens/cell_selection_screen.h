// The Cell / Part-Type Selection screen: pick a cell, see its legal parts, choose the part types of
// a run.
//
// The screen wires its controls to the UI-free pieces beside it: the legal-parts scan
// (legal_parts.h), the selection state with its buttons (part_type_selection.h) and the run
// table generation (run_table_generation.h).
#pragma once

#include <QWidget>
#include <functional>

#include "base/outcome.h"
#include "plant_run/part_mix_request.h"
#include "plant_run/part_type_selection.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordSource;

class CellSelectionScreen : public QWidget {
  Q_OBJECT

 public:
  explicit CellSelectionScreen(QWidget* parent = nullptr);

  // How the screen shows the Run Simulation screen once it has written the run table.
  void setRunSimulationOpener(std::function<void()> open) { openRunSimulation_ = std::move(open); }
  // How the screen opens a part-mix experiment for the selected cell. Without one the screen has
  // no "COMPARE PART MIXES..." button to show.
  void setPartMixOpener(std::function<void(const PartMixRequest&)> open);

  // Takes a combination as if the user typed its count, pressed "Submit" and chose each part
  // with "Select Part Type" (each refusal shown as those buttons show it).
  void useMix(const std::vector<int16_t>& parts);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void selectCell();        // "SELECT  CELL"
  void submitCount();       // "Submit"
  void selectPartType();    // "Select Part Type"
  void clearCombination();  // "CLEAR"
  void createInputs();      // "CREATE INPUTS FOR THIS COMBINATION"
  void comparePartMixes();  // "COMPARE PART MIXES..."

 private:
  // The constructor's steps, in order: the record sources, the controls with the cell's boxes
  // bound, the focus order, the buttons connected, then the sources opened and the buttons shown
  // for the empty selection.
  void createSources();
  void buildControls();
  void setFocusOrder();
  void connectButtons();
  void openSources();
  void showButtons();
  Outcome<legalparts::CellScan> scanCell(const QString& cellText);
  Outcome<int> writeRunTable();

  // The controls, each made under its object name ("Text1" and so on), which the focus order
  // and the tests go by.
  QLabel* titleLabel_ = nullptr;                   // Label1
  QLabel* legalPartsLabel_ = nullptr;              // Label2
  QLabel* cellIdLabel_ = nullptr;                  // Label3
  QLabel* descriptionLabel_ = nullptr;             // Label4
  QLabel* countLabel_ = nullptr;                   // Label5
  QLabel* chosenPartsLabel_ = nullptr;             // Label6
  QLineEdit* cellIdBox_ = nullptr;                 // Text1: CELL_ID, display only
  QLineEdit* descriptionBox_ = nullptr;            // Text2: CELL_DESCRIPTION, display only
  QLineEdit* countBox_ = nullptr;                  // Text3: the number of part types
  QLineEdit* chosenPartsBox_ = nullptr;            // Text4: the part types chosen, display only
  QPushButton* selectCellButton_ = nullptr;        // Command1: "SELECT  CELL"
  QPushButton* submitButton_ = nullptr;            // Command2: "Submit"
  QPushButton* selectPartTypeButton_ = nullptr;    // Command3: "Select Part Type"
  QPushButton* createInputsButton_ = nullptr;      // Command4
  QPushButton* clearButton_ = nullptr;             // Command5: "CLEAR"
  QPushButton* comparePartMixesButton_ = nullptr;  // ComparePartMixes
  QComboBox* legalPartsBox_ = nullptr;             // Combo1: the legal parts of the cell
  QWidget* cellBar_ = nullptr;                     // the navigation bar of cellSource_

  RecordSource* cellSource_ = nullptr;        // "Cell", on CELL
  RecordSource* stepSource_ = nullptr;        // "processplanstep", on PROCESS_PLAN_STEP
  RecordSource* assignmentSource_ = nullptr;  // "cellxmachine", on MACHINE_CELL_XREF
  RecordSource* runTableSource_ = nullptr;    // "final", on FINAL

  selection::PartTypeSelection state_;
  std::function<void()> openRunSimulation_;
  std::function<void(const PartMixRequest&)> openPartMix_;
};
