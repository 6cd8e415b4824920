// The working state of the Cell / Part-Type Selection screen, apart from its widgets: the
// machines and legal parts of the selected cell, the chosen combination of part types, and
// which buttons are enabled. Each action fails with the message the screen shows when it is
// refused; then nothing has changed, except that a refused "Submit" empties the count text.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "base/outcome.h"
#include "plant_run/legal_parts.h"

namespace selection {

// Every working list holds ten entries, numbered 1 to 10.
inline constexpr int kListSize = 10;

inline constexpr char kInvalidNumber[] = "PLEASE ENTER A VALID NUMBER";
inline constexpr char kNotEnoughLegalParts[] = "Not Enough Legal Parts to Run Simulation";

struct Buttons {
  bool submit = false;          // "Submit"
  bool selectPartType = false;  // "Select Part Type"
  bool clear = false;           // "CLEAR"
  bool createInputs = false;    // "CREATE INPUTS FOR THIS COMBINATION"
};

class PartTypeSelection {
 public:
  PartTypeSelection();  // as the screen opens: nothing chosen, only "SELECT  CELL" enabled

  // "SELECT  CELL" with the result of the legal-parts scan of the cell shown as `cellText`.
  // Refused, with everything kept, when a table could not be read or a list would overflow.
  Outcome<> selectCell(const Outcome<legalparts::CellScan>& scan, const QString& cellText);
  // The entries of the list of legal parts, as their decimal texts.
  QStringList legalPartTexts() const;

  // "Submit" with the count as typed and the number of entries in the list of legal parts.
  Outcome<> submit(const QString& countText, int listEntries);
  // The last "Submit" was refused: the screen empties the count text.
  bool countRefused() const { return countRefused_; }

  // "Select Part Type" with the text of the combo box at the click.
  Outcome<> selectPartType(const QString& comboText);

  // "CLEAR": every chosen part number back to 0; counts, texts and buttons stay.
  void clear();

  // The text of the list of chosen part types ("3,5,3").
  const QString& chosenText() const { return chosenText_; }
  Buttons buttons() const { return buttons_; }
  int16_t partTypeCount() const { return partTypeCount_; }
  int16_t chosenCount() const { return chosenCount_; }
  // The part number at each combination index 1 to 10 (index 0 of the array is position 1).
  const std::array<int16_t, kListSize>& chosenParts() const { return chosenParts_; }
  // The combination handed to the run table: positions 1 to the accepted count.
  std::vector<int16_t> combination() const;

 private:
  std::vector<int16_t> cellMachines_;
  std::vector<int16_t> legalParts_;
  std::array<int16_t, kListSize> chosenParts_{};
  int16_t chosenCount_ = 0;
  int16_t partTypeCount_ = 0;
  QString chosenText_;
  Buttons buttons_;
  bool countRefused_ = false;
};

}  // namespace selection
