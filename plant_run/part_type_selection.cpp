/*
 * Holds the state of choosing part types for a cell: the cell's machines and legal parts, the
 * submitted count, the parts picked so far and which buttons are enabled. The steps build on one
 * another: selectCell() enables submitting, submit() fixes the count and starts the picks over,
 * and selectPartType() fills the places until the count is reached. A step that fails returns a
 * message before the lists, count and picks are touched, so the earlier choice stays.
 * combination() reads the result.
 */
#include "plant_run/part_type_selection.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "base/sentence.h"
#include "values/whole_number.h"

namespace selection {

namespace {

// The count as written, fraction included: a decimal number with blanks around it ignored.
// Empty when the text is no such number.
std::optional<double> countAsWritten(const QString& text) {
  static const QRegularExpression kDecimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  const QString trimmed = text.trimmed();
  if (!kDecimal.match(trimmed).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// "Cell 5", or "The cell" when no cell is shown, to begin a sentence with.
QString cellName(const QString& cellText) {
  return cellText.isEmpty() ? QStringLiteral("The cell") : QStringLiteral("Cell %1").arg(cellText);
}

const QString kListKept =
    QStringLiteral("The list of parts allowed with the selected cell was not changed.");

}  // namespace

PartTypeSelection::PartTypeSelection() = default;

Outcome<> PartTypeSelection::selectCell(const Outcome<legalparts::CellScan>& found,
                                        const QString& cellText) {
  if (!found) {
    return fail(
        QStringLiteral("The parts that %1 can make could not be worked out: %2. %3")
            .arg(cellName(cellText).toLower(), sentence::inner(found.message()), kListKept));
  }
  const legalparts::CellScan& scan = *found;
  if (scan.machines.size() > static_cast<size_t>(kListSize)) {
    return fail(QStringLiteral("%1 has %2 machines in MACHINE_CELL_XREF, but a cell can "
                               "have at most %3. %4")
                    .arg(cellName(cellText))
                    .arg(scan.machines.size())
                    .arg(kListSize)
                    .arg(kListKept));
  }
  if (scan.parts.size() > static_cast<size_t>(kListSize)) {
    return fail(QStringLiteral("%1 can make %2 parts, but at most %3 can be listed. %4")
                    .arg(cellName(cellText))
                    .arg(scan.parts.size())
                    .arg(kListSize)
                    .arg(kListKept));
  }
  cellMachines_ = scan.machines;
  legalParts_ = scan.parts;
  buttons_.submit = true;
  return {};
}

QStringList PartTypeSelection::legalPartTexts() const {
  QStringList texts;
  for (int16_t part : legalParts_) texts << whole::toText(part);
  return texts;
}

Outcome<> PartTypeSelection::submit(const QString& countText, int listEntries) {
  const Failure invalid = fail(QString::fromLatin1(kInvalidNumber));
  // Set before the checks so that every early return leaves it true; only an accepted count clears
  // it.
  countRefused_ = true;
  if (countText.isEmpty()) return invalid;
  const std::optional<double> asWritten = countAsWritten(countText);
  if (!asWritten) return invalid;
  // The written number is compared, not the converted one: with 2 entries, 2.5 is refused here.
  // The order also decides the message, as 40000 gets this one with 25 entries although it has no
  // 16-bit value.
  if (*asWritten > listEntries) return fail(QString::fromLatin1(kNotEnoughLegalParts));
  // What passes the comparison but has no 16-bit whole number (below -32768) is no count.
  const whole::Conversion count = whole::fromText(countText);
  if (!count) return invalid;
  countRefused_ = false;
  chosenCount_ = 0;
  partTypeCount_ = *count.value;
  buttons_.selectPartType = true;
  buttons_.clear = true;
  return {};
}

Outcome<> PartTypeSelection::selectPartType(const QString& comboText) {
  if (chosenCount_ >= kListSize) {
    return fail(QStringLiteral("A combination holds at most %1 part types, and %1 have been "
                               "chosen. Enter the number of part types and press Submit to "
                               "begin a new combination.")
                    .arg(kListSize));
  }
  const whole::Conversion part = whole::fromText(comboText);
  if (!part) {
    return fail(QStringLiteral("\"%1\" is not a part number. Choose a part from the list of "
                               "parts allowed with the selected cell.")
                    .arg(comboText));
  }
  ++chosenCount_;
  chosenParts_[static_cast<size_t>(chosenCount_ - 1)] = *part.value;
  if (chosenCount_ == partTypeCount_) {
    buttons_.createInputs = true;
    buttons_.selectPartType = false;
  }
  // submit() resets the counter but not this text, so the first pick replaces the old list: 3 then
  // 5 gives 3,5.
  chosenText_ = chosenCount_ == 1 ? comboText : chosenText_ + QLatin1Char(',') + comboText;
  return {};
}

void PartTypeSelection::clear() { chosenParts_.fill(0); }

std::vector<int16_t> PartTypeSelection::combination() const {
  // submit() accepts negative counts, and its upper bound is the caller's listEntries, so the
  // count is limited here before it is used as an iterator offset: -3 gives an empty combination.
  const int count = std::clamp<int>(partTypeCount_, 0, kListSize);
  return std::vector<int16_t>(chosenParts_.begin(), chosenParts_.begin() + count);
}

}  // namespace selection
