/*
 * Lets the user pick a cell, give a number of part types, choose them from the cell's legal parts
 * and write the run table for that combination. The choices live in state_: the handlers pass it
 * the text of the controls, show its message if it refuses, and otherwise update the controls from
 * it. Four record sources, opened in the constructor and closed in closeEvent, supply the cell
 * shown, the scan for legal parts and the run table. A part mix chosen elsewhere comes back
 * through useMix, which works the same controls as the user.
 */
#include "selection_screens/cell_selection_screen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>

#include "forms/form_metrics.h"
#include "forms/messages.h"
#include "forms/navigation_bar.h"
#include "forms/screen_sources.h"
#include "plant_run/legal_parts.h"
#include "plant_run/run_table_generation.h"
#include "record_source/record_source.h"
#include "schema/schema_names.h"

namespace {

constexpr char kArial[] = "Arial";

// Labels stand in one column on the left, the controls they name in a column to their right.
constexpr int kLabelLeft = 48;
constexpr int kLabelWidth = 250;
// Labels end at 48 + 250 = 298, which leaves a gap of 12 before the controls. The widest rows end
// at 310 + 410 = 720.
constexpr int kControlLeft = 310;

// Hands back the same pointer with its own type, so a control can be created, named and assigned
// in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Callers pass the top of the control's row; the label is set 6 lower to stand level with the
// control's text.
QLabel* label(QWidget* screen, const char* name, const char* caption, int top) {
  auto* l = named(new QLabel(QString::fromLatin1(caption), screen), name);
  l->setFont(form::font(kArial, 10, true));
  form::placeLabel(l, kLabelLeft, top + 6, kLabelWidth, 24);
  return l;
}

QPushButton* button(QWidget* screen, const char* name, const char* caption) {
  auto* b = named(new QPushButton(QString::fromLatin1(caption), screen), name);
  b->setFont(form::font(kArial, 10, true));
  return b;
}

QLineEdit* textBox(QWidget* screen, const char* name) {
  auto* box = named(new QLineEdit(screen), name);
  box->setFont(form::font(kArial, 10));
  return box;
}

// A disabled box that only displays: the user cannot type into it, yet its text reads as
// clearly as in an enabled one.
QLineEdit* displayBox(QWidget* screen, const char* name) {
  QLineEdit* box = textBox(screen, name);
  box->setEnabled(false);
  QPalette palette = box->palette();
  // Qt draws a disabled widget with the palette's Disabled group, so only that group's text colour
  // is replaced.
  palette.setColor(QPalette::Disabled, QPalette::Text,
                   palette.color(QPalette::Active, QPalette::Text));
  box->setPalette(palette);
  return box;
}

RecordSource* source(QWidget* screen, const char* table, const char* name) {
  auto* s = new RecordSource(QString::fromLatin1(table), screen);
  s->setObjectName(QString::fromLatin1(name));
  return s;
}

}  // namespace

// The order of the calls matters. The navigation bar and the bound boxes need cellSource_, so the
// sources are created before the controls; the focus order and the connections need the controls
// to exist. showButtons comes last and sets the buttons from the still untouched state_.
// Qt::Window makes this a window of its own even when it has a parent.
CellSelectionScreen::CellSelectionScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("cellselect"));
  setWindowTitle(QStringLiteral("Cell / Part-Type Selection"));
  createSources();
  buildControls();
  setFocusOrder();
  connectButtons();
  openSources();
  showButtons();
}

void CellSelectionScreen::createSources() {
  cellSource_ = source(this, schema::kCell, "Cell");
  stepSource_ = source(this, schema::kProcessPlanStep, "processplanstep");
  assignmentSource_ = source(this, schema::kMachineCellXref, "cellxmachine");
  runTableSource_ = source(this, schema::kFinal, "final");
}

void CellSelectionScreen::buildControls() {
  titleLabel_ = named(new QLabel(QStringLiteral("Please Select  a Cell "), this), "Label1");
  titleLabel_->setFont(form::font(kArial, 14, true));
  form::placeLabel(titleLabel_, kLabelLeft, 32, 400, 32);

  cellIdLabel_ = label(this, "Label3", "ID:", 88);
  cellIdBox_ = displayBox(this, "Text1");
  form::place(cellIdBox_, kControlLeft, 88, 90, 28);

  cellBar_ = new NavigationBar(cellSource_, QStringLiteral("Cell"), this);
  form::place(cellBar_, kControlLeft + 110, 86, 300, 32);

  descriptionLabel_ = label(this, "Label4", "Description :", 132);
  descriptionBox_ = displayBox(this, "Text2");
  form::place(descriptionBox_, kControlLeft, 132, 410, 28);

  selectCellButton_ = button(this, "Command1", "SELECT  CELL");
  form::place(selectCellButton_, kControlLeft, 180, 180, 36);

  countLabel_ = label(this, "Label5", "Enter Number of Part Types", 248);
  countBox_ = textBox(this, "Text3");
  form::place(countBox_, kControlLeft, 248, 90, 28);
  submitButton_ = button(this, "Command2", "Submit");
  form::place(submitButton_, kControlLeft + 110, 244, 120, 36);

  legalPartsLabel_ = label(this, "Label2", "Parts Allowed With Selected Cell", 304);
  legalPartsBox_ = named(new QComboBox(this), "Combo1");
  legalPartsBox_->setEditable(true);
  // Without this, pressing Enter in the field would add the typed text to the list, and
  // submitCount passes the list's length on as the number of parts offered.
  legalPartsBox_->setInsertPolicy(QComboBox::NoInsert);
  legalPartsBox_->setFont(form::font(kArial, 10));
  // This is only text in the field, not an item, so the list still counts 0 entries.
  legalPartsBox_->setEditText(QStringLiteral("Parts List"));
  form::place(legalPartsBox_, kControlLeft, 304, 180, 28);
  selectPartTypeButton_ = button(this, "Command3", "Select Part Type");
  form::place(selectPartTypeButton_, kControlLeft, 344, 180, 36);

  chosenPartsLabel_ = label(this, "Label6", "List of Parts Types Selected", 408);
  chosenPartsBox_ = displayBox(this, "Text4");
  form::place(chosenPartsBox_, kControlLeft, 408, 290, 28);
  clearButton_ = button(this, "Command5", "CLEAR");
  form::place(clearButton_, kControlLeft + 300, 404, 110, 36);

  createInputsButton_ = button(this, "Command4", "CREATE INPUTS FOR THIS COMBINATION");
  // The width is 310 + 410 - 48 = 672, which puts the right edge at 720, level with the
  // description box and the CLEAR button.
  form::place(createInputsButton_, kLabelLeft, 476, kControlLeft + 410 - kLabelLeft, 48);

  // In the free space right of "SELECT  CELL", last in the focus order, so that every other
  // control keeps its place and order. Shown only where the program can run an experiment.
  comparePartMixesButton_ = button(this, "ComparePartMixes", "COMPARE PART MIXES...");
  form::place(comparePartMixesButton_, kControlLeft + 200, 180, 210, 36);
  comparePartMixesButton_->hide();

  cellSource_->bind(cellIdBox_, QString::fromLatin1(schema::kCellId));
  cellSource_->bind(descriptionBox_, QString::fromLatin1(schema::kCellDescription));
}

void CellSelectionScreen::setFocusOrder() {
  QWidget* order[] = {cellBar_,      selectCellButton_,   countBox_,
                      submitButton_, legalPartsBox_,      selectPartTypeButton_,
                      clearButton_,  createInputsButton_, comparePartMixesButton_};
  // Each call links one pair of neighbours, so nine controls take eight calls; the condition stops
  // before reading past the last one. A new control has to be put into the array at its place.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void CellSelectionScreen::connectButtons() {
  connect(selectCellButton_, &QPushButton::clicked, this, &CellSelectionScreen::selectCell);
  connect(submitButton_, &QPushButton::clicked, this, &CellSelectionScreen::submitCount);
  connect(selectPartTypeButton_, &QPushButton::clicked, this, &CellSelectionScreen::selectPartType);
  connect(clearButton_, &QPushButton::clicked, this, &CellSelectionScreen::clearCombination);
  connect(createInputsButton_, &QPushButton::clicked, this, &CellSelectionScreen::createInputs);
  connect(comparePartMixesButton_, &QPushButton::clicked, this,
          &CellSelectionScreen::comparePartMixes);
}

// Each source opens the database by itself; when they cannot, the screen says so once and then
// works on empty tables, and the run table is left alone.
void CellSelectionScreen::openSources() {
  screensources::open(this, {cellSource_, stepSource_, assignmentSource_, runTableSource_});
}

// Works out every button from state_ alone, so it can be called again at any time; a handler that
// changes state_ calls it to make the change visible.
void CellSelectionScreen::showButtons() {
  const selection::Buttons b = state_.buttons();
  submitButton_->setEnabled(b.submit);
  selectPartTypeButton_->setEnabled(b.selectPartType);
  clearButton_->setEnabled(b.clear);
  createInputsButton_->setEnabled(b.createInputs);
  // Once "SELECT  CELL" has listed legal parts there is a mix to compare.
  comparePartMixesButton_->setEnabled(!state_.legalPartTexts().isEmpty());
}

void CellSelectionScreen::setPartMixOpener(std::function<void(const PartMixRequest&)> open) {
  openPartMix_ = std::move(open);
  // Tests the member, since open has been moved from by now. Passing an empty function hides the
  // button again.
  comparePartMixesButton_->setVisible(static_cast<bool>(openPartMix_));
}

void CellSelectionScreen::comparePartMixes() {
  // Both conditions also govern whether the button is visible and enabled; they are repeated here
  // so that a direct call cannot invoke an empty function or send a request without parts.
  if (!openPartMix_ || state_.legalPartTexts().isEmpty()) return;
  PartMixRequest request;
  request.cell = cellIdBox_->text();
  request.description = descriptionBox_->text();
  request.legalParts = state_.legalPartTexts();
  request.typedCount = countBox_->text();
  // The receiver may keep the request and call useMix after this screen is gone. The QPointer
  // turns null when the screen is destroyed, and the call then does nothing; a captured this would
  // dangle.
  QPointer<CellSelectionScreen> screen(this);
  request.useMix = [screen](const std::vector<int16_t>& parts) {
    if (screen) screen->useMix(parts);
  };
  openPartMix_(request);
}

// Plays the mix through the same steps as the user's clicks, so state_ applies the same checks and
// the same messages appear. For parts 2 and 5, the count box gets "2", the count is submitted,
// then "2" and "5" are put into the parts field and selected in turn.
void CellSelectionScreen::useMix(const std::vector<int16_t>& parts) {
  countBox_->setText(QString::number(parts.size()));
  submitCount();
  // submitCount returns nothing, so a refused count is read back from state_; the parts are then
  // not tried, and the window is not brought to the front.
  if (state_.countRefused()) return;
  for (int16_t part : parts) {
    legalPartsBox_->setEditText(QString::number(part));
    selectPartType();
  }
  raise();
  activateWindow();
}

void CellSelectionScreen::selectCell() {
  const QString cellText = cellIdBox_->text();
  // The scan's outcome goes to state_ as it is, failure included, so a single test below covers
  // both a failed scan and a refused cell. The list and buttons stay as they were in that case.
  const Outcome<> selected = state_.selectCell(scanCell(cellText), cellText);
  if (!selected) {
    messages::show(this, selected.message());
    return;
  }
  // Only the list changes: the text field keeps what it shows.
  const QString shown = legalPartsBox_->currentText();
  legalPartsBox_->clear();
  legalPartsBox_->addItems(state_.legalPartTexts());
  // Adding items to an empty combo box makes the first one current and puts its text into the
  // field. Deselecting undoes that but empties the field, so the saved text has to be restored
  // after this line, not before it.
  legalPartsBox_->setCurrentIndex(-1);
  legalPartsBox_->setEditText(shown);
  showButtons();
}

void CellSelectionScreen::submitCount() {
  // The length of the list stands for the number of legal parts, so the result depends on
  // selectCell having filled it.
  const Outcome<> submitted = state_.submit(countBox_->text(), legalPartsBox_->count());
  if (!submitted) {
    messages::show(this, submitted.message());
    // The box is emptied only when the count itself was refused; after any other failure the typed
    // text stays for another try.
    if (state_.countRefused()) countBox_->clear();
    return;
  }
  showButtons();
}

void CellSelectionScreen::selectPartType() {
  // The box is editable, so this may be a typed text that is not in the list; state_ decides
  // whether to accept it.
  const Outcome<> chosen = state_.selectPartType(legalPartsBox_->currentText());
  if (!chosen) {
    messages::show(this, chosen.message());
    return;
  }
  // The whole text is taken from state_ rather than appended to here, so the box cannot drift from
  // the stored choice.
  chosenPartsBox_->setText(state_.chosenText());
  showButtons();
}

void CellSelectionScreen::clearCombination() { state_.clear(); }

// The legal parts of the cell shown, through the screen's sources on MACHINE_CELL_XREF and
// PROCESS_PLAN_STEP.
Outcome<legalparts::CellScan> CellSelectionScreen::scanCell(const QString& cellText) {
  for (RecordSource* s : {assignmentSource_, stepSource_}) {
    // Both cursors are dereferenced below, so each must exist. The first source without one ends
    // the scan with its own error text, or with a plain "not open" message if it has none.
    if (s->cursor()) continue;
    return fail(s->errorText().isEmpty() ? QStringLiteral("%1 is not open").arg(s->table())
                                         : s->errorText());
  }
  return legalparts::scanCell(*assignmentSource_->cursor(), *stepSource_->cursor(), cellText);
}

// On failure the screen stays open with the choice intact, so the user can try again. On success
// the callback, if one is set, runs before the screen closes.
void CellSelectionScreen::createInputs() {
  const Outcome<int> written = writeRunTable();
  if (!written) {
    messages::show(this, written.message());
    return;
  }
  if (openRunSimulation_) openRunSimulation_();
  close();
}

// The run table of the chosen combination, read through the steps' source and written through
// the run table's, which then stands on its first record again.
Outcome<int> CellSelectionScreen::writeRunTable() {
  for (RecordSource* s : {stepSource_, runTableSource_}) {
    // Asks for a cursor and a database of both sources: generate reads the steps through a cursor
    // but writes the run table through the database.
    if (s->cursor() && s->database()) continue;
    return runtable::notWritten(s->errorText().isEmpty()
                                    ? QStringLiteral("%1 could not be opened").arg(s->table())
                                    : s->errorText());
  }
  const Outcome<int> written =
      runtable::generate(*stepSource_->cursor(), *runTableSource_->database(), state_.combination(),
                         cellIdBox_->text());
  // The records are written through the database and not through this source, so it is moved to
  // the first record afterwards. After a failure it is left where it stood.
  if (written) runTableSource_->moveFirst();
  return written;
}

void CellSelectionScreen::closeEvent(QCloseEvent* event) {
  // Takes the same four sources as openSources; a source added there belongs here too.
  screensources::close(this, {cellSource_, stepSource_, assignmentSource_, runTableSource_});
  QWidget::closeEvent(event);
}
