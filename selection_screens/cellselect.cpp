/*
 * Lets the user step through the cells, list the legal parts of one, choose part types and have
 * the run table written for that choice. The slots for the cell, the count and the part type hand
 * the text of their controls to state_, show a message if it refuses, and otherwise bring the
 * controls and buttons in line with the new state. Four record sources are made along with the
 * controls, opened by the constructor and closed in closeEvent. The scan and the table generation
 * reach the database through them and check for a cursor first.
 */
#include "selection_screens/cellselect.h"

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
// The label column ends at 48 + 250 = 298, which leaves 12 units before the controls start at 310.
constexpr int kLabelWidth = 250;
constexpr int kControlLeft = 310;

// Returns the widget under its own type, so that a control can be created, named and assigned to
// its member in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The label is put 6 below the top of its row, so a row at 88 has its control at 88 and its label
// at 94. Callers pass the control's top unchanged.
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
  // Only the colour for the disabled state is replaced, by the one an active box uses; without
  // this the style's greyed text would show.
  palette.setColor(QPalette::Disabled, QPalette::Text,
                   palette.color(QPalette::Active, QPalette::Text));
  box->setPalette(palette);
  return box;
}

// The screen is the source's Qt parent and deletes it, so no destructor is needed here. The source
// is not opened yet; openSources does that.
RecordSource* source(QWidget* screen, const char* table, const char* name) {
  auto* s = new RecordSource(QString::fromLatin1(table), screen);
  s->setObjectName(QString::fromLatin1(name));
  return s;
}

}  // namespace

// Qt::Window keeps this a separate window even when it has a parent, which still owns it. The
// order of the calls matters: buildControls makes the sources that openSources opens and the
// buttons that showButtons enables.
CellSelectionScreen::CellSelectionScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("cellselect"));
  setWindowTitle(QStringLiteral("Cell / Part-Type Selection"));
  buildControls();
  openSources();
  showButtons();
}

// Rows are laid out from top to bottom, with a shared right edge at 310 + 410 = 720. The record
// sources are made here too, because the navigation bar and the bindings need Cell to exist.
void CellSelectionScreen::buildControls() {
  Label1 = named(new QLabel(QStringLiteral("Please Select  a Cell "), this), "Label1");
  Label1->setFont(form::font(kArial, 14, true));
  form::placeLabel(Label1, kLabelLeft, 32, 400, 32);

  Label3 = label(this, "Label3", "ID:", 88);
  Text1 = displayBox(this, "Text1");
  form::place(Text1, kControlLeft, 88, 90, 28);

  Cell = source(this, schema::kCell, "Cell");
  cellBar_ = new NavigationBar(Cell, QStringLiteral("Cell"), this);
  form::place(cellBar_, kControlLeft + 110, 86, 300, 32);

  Label4 = label(this, "Label4", "Description :", 132);
  Text2 = displayBox(this, "Text2");
  form::place(Text2, kControlLeft, 132, 410, 28);

  Command1 = button(this, "Command1", "SELECT  CELL");
  form::place(Command1, kControlLeft, 180, 180, 36);

  Label5 = label(this, "Label5", "Enter Number of Part Types", 248);
  Text3 = textBox(this, "Text3");
  form::place(Text3, kControlLeft, 248, 90, 28);
  Command2 = button(this, "Command2", "Submit");
  form::place(Command2, kControlLeft + 110, 244, 120, 36);

  Label2 = label(this, "Label2", "Parts Allowed With Selected Cell", 304);
  Combo1 = named(new QComboBox(this), "Combo1");
  Combo1->setEditable(true);
  // Pressing Enter in the field must not add the typed text as an item, since submitCount passes
  // the number of items on as the number of legal parts listed.
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->setFont(form::font(kArial, 10));
  // This is real text in the field, not a placeholder or a list item: the item count stays 0, but
  // selectPartType would pass the text on if the user left it there.
  Combo1->setEditText(QStringLiteral("Parts List"));
  form::place(Combo1, kControlLeft, 304, 180, 28);
  Command3 = button(this, "Command3", "Select Part Type");
  form::place(Command3, kControlLeft, 344, 180, 36);

  Label6 = label(this, "Label6", "List of Parts Types Selected", 408);
  Text4 = displayBox(this, "Text4");
  form::place(Text4, kControlLeft, 408, 290, 28);
  Command5 = button(this, "Command5", "CLEAR");
  form::place(Command5, kControlLeft + 300, 404, 110, 36);

  Command4 = button(this, "Command4", "CREATE INPUTS FOR THIS COMBINATION");
  // The width works out as 310 + 410 - 48 = 672, so the button runs from the label column to the
  // right edge at 720.
  form::place(Command4, kLabelLeft, 476, kControlLeft + 410 - kLabelLeft, 48);

  // In the free space right of "SELECT  CELL", last in the focus order, so that every other
  // control keeps its place and order. Shown only where the program can run an experiment.
  ComparePartMixes = button(this, "ComparePartMixes", "COMPARE PART MIXES...");
  form::place(ComparePartMixes, kControlLeft + 200, 180, 210, 36);
  ComparePartMixes->hide();

  processplanstep = source(this, schema::kProcessPlanStep, "processplanstep");
  cellxmachine = source(this, schema::kMachineCellXref, "cellxmachine");
  final_ = source(this, schema::kFinal, "final");

  // No code in this class sets Text1 or Text2, and the user cannot type into them, so these
  // bindings are where the cell ID and description read by the slots come from.
  Cell->bind(Text1, QString::fromLatin1(schema::kCellId));
  Cell->bind(Text2, QString::fromLatin1(schema::kCellDescription));

  // Each call places its second widget right after its first, so the chain has to be built from
  // front to back. A new control needs both its neighbours' calls changed.
  setTabOrder(cellBar_, Command1);
  setTabOrder(Command1, Text3);
  setTabOrder(Text3, Command2);
  setTabOrder(Command2, Combo1);
  setTabOrder(Combo1, Command3);
  setTabOrder(Command3, Command5);
  setTabOrder(Command5, Command4);
  setTabOrder(Command4, ComparePartMixes);

  connect(Command1, &QPushButton::clicked, this, &CellSelectionScreen::selectCell);
  connect(Command2, &QPushButton::clicked, this, &CellSelectionScreen::submitCount);
  connect(Command3, &QPushButton::clicked, this, &CellSelectionScreen::selectPartType);
  connect(Command5, &QPushButton::clicked, this, &CellSelectionScreen::clearCombination);
  connect(Command4, &QPushButton::clicked, this, &CellSelectionScreen::createInputs);
  connect(ComparePartMixes, &QPushButton::clicked, this, &CellSelectionScreen::comparePartMixes);
}

// Each source opens the database by itself; when they cannot, the screen says so once and then
// works on empty tables, and the run table is left alone.
void CellSelectionScreen::openSources() {
  screensources::open(this, {Cell, processplanstep, cellxmachine, final_});
}

// Copies what state_ allows to the buttons. Nothing calls this automatically, so a slot that
// changes state_ must call it for the buttons to follow.
void CellSelectionScreen::showButtons() {
  const selection::Buttons b = state_.buttons();
  Command2->setEnabled(b.submit);
  Command3->setEnabled(b.selectPartType);
  Command5->setEnabled(b.clear);
  Command4->setEnabled(b.createInputs);
  // Once "SELECT  CELL" has listed legal parts there is a mix to compare.
  ComparePartMixes->setEnabled(!state_.legalPartTexts().isEmpty());
}

void CellSelectionScreen::setPartMixOpener(std::function<void(const PartMixRequest&)> open) {
  openPartMix_ = std::move(open);
  // An empty function converts to false, so passing one hides the button again.
  ComparePartMixes->setVisible(static_cast<bool>(openPartMix_));
}

void CellSelectionScreen::comparePartMixes() {
  // Calling an empty std::function would throw, so the opener is tested here as well as through
  // the button's visibility.
  if (!openPartMix_ || state_.legalPartTexts().isEmpty()) return;
  PartMixRequest request;
  request.cell = Text1->text();
  request.description = Text2->text();
  request.legalParts = state_.legalPartTexts();
  request.typedCount = Text3->text();
  // The callback may be kept and called after this screen is destroyed. It therefore holds a
  // QPointer, which then turns null and makes the call do nothing, and not a bare this.
  QPointer<CellSelectionScreen> screen(this);
  request.useMix = [screen](const std::vector<int16_t>& parts) {
    if (screen) screen->useMix(parts);
  };
  openPartMix_(request);
}

// Drives the same controls and slots as the user would. For the parts 3 and 7 it puts "2" in Text3
// and submits it, then puts "3" and "7" in Combo1 in turn and selects each.
void CellSelectionScreen::useMix(const std::vector<int16_t>& parts) {
  Text3->setText(QString::number(parts.size()));
  submitCount();
  // With the count refused there is no combination to fill, so the parts are not tried and the
  // user sees one message instead of one more for each part.
  if (state_.countRefused()) return;
  for (int16_t part : parts) {
    Combo1->setEditText(QString::number(part));
    selectPartType();
  }
  raise();
  activateWindow();
}

void CellSelectionScreen::selectCell() {
  const QString cellText = Text1->text();
  // The scan's result is passed on whole, failed or not, so a database error and a refusal by
  // state_ both come back as one outcome. On failure the old list stays in Combo1.
  const Outcome<> selected = state_.selectCell(scanCell(cellText), cellText);
  if (!selected) {
    messages::show(this, selected.message());
    return;
  }
  // Only the list changes: the text field keeps what it shows.
  const QString shown = Combo1->currentText();
  // Clearing an editable combo box empties its text field too, and adding items to an empty one
  // selects the first. Hence the text is saved beforehand, the index reset to -1 and the text put
  // back last.
  Combo1->clear();
  Combo1->addItems(state_.legalPartTexts());
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(shown);
  showButtons();
}

void CellSelectionScreen::submitCount() {
  // The count given is that of the list items, so it is 0 until a cell's parts have been listed.
  const Outcome<> submitted = state_.submit(Text3->text(), Combo1->count());
  if (!submitted) {
    messages::show(this, submitted.message());
    // Only a refused count is wiped for retyping; after any other refusal the number stays in the
    // box.
    if (state_.countRefused()) Text3->clear();
    return;
  }
  showButtons();
}

void CellSelectionScreen::selectPartType() {
  // The field is editable, so this may be any typed text and not just a listed part; state_
  // decides whether to take it.
  const Outcome<> chosen = state_.selectPartType(Combo1->currentText());
  if (!chosen) {
    messages::show(this, chosen.message());
    return;
  }
  Text4->setText(state_.chosenText());
  showButtons();
}

void CellSelectionScreen::clearCombination() { state_.clear(); }

// The legal parts of the cell shown, through the screen's sources on MACHINE_CELL_XREF and
// PROCESS_PLAN_STEP.
Outcome<legalparts::CellScan> CellSelectionScreen::scanCell(const QString& cellText) {
  // Both cursors are dereferenced below, so each is checked first. The first source without one
  // ends the scan with its own error text, or with a general message if it has none.
  for (RecordSource* s : {cellxmachine, processplanstep}) {
    if (s->cursor()) continue;
    return fail(s->errorText().isEmpty() ? QStringLiteral("%1 is not open").arg(s->table())
                                         : s->errorText());
  }
  return legalparts::scanCell(*cellxmachine->cursor(), *processplanstep->cursor(), cellText);
}

void CellSelectionScreen::createInputs() {
  const Outcome<int> written = writeRunTable();
  if (!written) {
    messages::show(this, written.message());
    return;
  }
  // The opener runs before close(), because by default Qt ends the application when its last
  // visible window closes. It is reached only when the run table was written; otherwise this
  // screen stays open.
  if (openRunSimulation_) openRunSimulation_();
  close();
}

// The run table of the chosen combination, read through the steps' source and written through
// the run table's, which then stands on its first record again.
Outcome<int> CellSelectionScreen::writeRunTable() {
  // Both sources must have a cursor and a database before anything is generated, so a source that
  // failed to open leads to the "not written" message and no null pointer is followed.
  for (RecordSource* s : {processplanstep, final_}) {
    if (s->cursor() && s->database()) continue;
    return runtable::notWritten(s->errorText().isEmpty()
                                    ? QStringLiteral("%1 could not be opened").arg(s->table())
                                    : s->errorText());
  }
  const Outcome<int> written = runtable::generate(*processplanstep->cursor(), *final_->database(),
                                                  state_.combination(), Text1->text());
  if (written) final_->moveFirst();
  return written;
}

void CellSelectionScreen::closeEvent(QCloseEvent* event) {
  // This list must match the one in openSources, so that each source opened there is also closed.
  screensources::close(this, {Cell, processplanstep, cellxmachine, final_});
  QWidget::closeEvent(event);
}
