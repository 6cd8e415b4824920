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
  void buildControls();
  void openSources();
  void showButtons();
  Outcome<legalparts::CellScan> scanCell(const QString& cellText);
  Outcome<int> writeRunTable();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* ComparePartMixes = nullptr;
  QComboBox* Combo1 = nullptr;
  QWidget* cellBar_ = nullptr;

  RecordSource* Cell = nullptr;
  RecordSource* processplanstep = nullptr;
  RecordSource* cellxmachine = nullptr;
  RecordSource* final_ = nullptr;  // objectName "final"

  selection::PartTypeSelection state_;
  std::function<void()> openRunSimulation_;
  std::function<void(const PartMixRequest&)> openPartMix_;
};
