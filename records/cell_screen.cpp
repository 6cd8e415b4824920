#include "records/cell_screen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "forms/form_metrics.h"
#include "forms/messages.h"
#include "record_source/record_source.h"
#include "records/cell_machines.h"
#include "records/machine_assignment.h"
#include "records/record_editing_pattern.h"
#include "records/screen_controls.h"
#include "schema/schema_names.h"

using namespace screencontrols;

namespace {

QPushButton* button(QWidget* screen, const char* name, const QString& caption, int left, int top,
                    int width, int height) {
  auto* b = new QPushButton(caption, screen);
  b->setObjectName(QString::fromLatin1(name));
  form::place(b, left, top, width, height);
  return b;
}

RecordSource* hiddenSource(QWidget* screen, const char* table, const char* name) {
  auto* source = new RecordSource(QString::fromLatin1(table), screen);
  source->setObjectName(QString::fromLatin1(name));
  return source;
}

}  // namespace

CellScreen::CellScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Createcell"));
  setWindowTitle(QStringLiteral("Form3"));
  buildControls();
  setUpRecordEditing();
  setFocusOrder();
  showPicker(false);
  openSources();
}

void CellScreen::buildControls() {
  titleLabel_ = label(this, "Label1", QStringLiteral("Create/Edit Cell Records Form"), titleFont(),
                      88, 0, 441, 49);
  cellIdLabel_ = label(this, "Label2", QStringLiteral("Cell  ID :"), fieldFont(), 0, 72, 105, 33);
  cellIdBox_ = textBox(this, "Text1", 224, 72, 129, 25);
  descriptionLabel_ =
      label(this, "Label3", QStringLiteral("Cell Description :"), fieldFont(), 0, 120, 145, 33);
  descriptionBox_ = textBox(this, "Text2", 224, 120, 129, 25);
  pickerLabel_ = label(this, "Label5", QStringLiteral("Select Corresponding Machines from List"),
                       fieldFont(), 8, 224, 209, 57);
  pickerLabel_->setWordWrap(true);
  machinePicker_ = new QComboBox(this);
  machinePicker_->setObjectName(QStringLiteral("Combo1"));
  machinePicker_->setEditable(true);
  machinePicker_->setInsertPolicy(QComboBox::NoInsert);
  machinePicker_->setEditText(QStringLiteral("Machine List"));
  form::place(machinePicker_, 232, 224, 113, 21);
  // The box is narrow: show a chosen entry from its start, where the machine number stands.
  connect(machinePicker_, &QComboBox::currentIndexChanged, this,
          [this] { machinePicker_->lineEdit()->setCursorPosition(0); });
  selectMachineButton_ = button(this, "Command6", QStringLiteral("Select  ->"), 368, 224, 81, 25);
  chosenMachinesBox_ = textBox(this, "Text3", 464, 224, 129, 25);
  chosenMachinesBox_->setEnabled(false);
  confirmButton_ = button(this, "Command7", QStringLiteral("CONFIRM"), 608, 224, 97, 25);
  confirmButton_->setEnabled(false);
  assignedMachineList_ = new QListWidget(this);
  assignedMachineList_->setObjectName(QStringLiteral("List1"));
  assignedMachineList_->setFont(form::font("Arial", 8.25));
  form::place(assignedMachineList_, 224, 248, 137, 74);
  refreshButton_ = button(this, "Command5", QStringLiteral("REFRESH"), 376, 264, 145, 25);
  refreshLabel_ = label(this, "Label4",
                        QStringLiteral("Click to See Machine IDs Corresponding to Selected Cell"),
                        form::font(kTimes, 9.75), 376, 296, 305, 25);
}

void CellScreen::setUpRecordEditing() {
  pattern_ =
      new RecordEditingPattern(this, QString::fromLatin1(schema::kCell), QStringLiteral("Cell"));
  form::place(pattern_->navigationBar(), 232, 160, 105, 41);
  form::place(pattern_->doneButton(), 480, 64, 89, 81);
  form::place(pattern_->editButton(), 24, 352, 113, 33);
  form::place(pattern_->addNewButton(), 200, 352, 121, 33);
  form::place(pattern_->closeButton(), 392, 352, 105, 33);
  pattern_->bind(cellIdBox_, QString::fromLatin1(schema::kCellId));
  pattern_->bind(descriptionBox_, QString::fromLatin1(schema::kCellDescription));
}

void CellScreen::setFocusOrder() {
  QWidget* order[] = {cellIdBox_,
                      descriptionBox_,
                      pattern_->doneButton(),
                      machinePicker_,
                      selectMachineButton_,
                      confirmButton_,
                      assignedMachineList_,
                      refreshButton_,
                      pattern_->editButton(),
                      pattern_->addNewButton(),
                      pattern_->closeButton()};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void CellScreen::openSources() {
  assignmentSource_ = hiddenSource(this, schema::kMachineCellXref, "Data2");
  machineSource_ = hiddenSource(this, schema::kMachine, "Data3");

  connect(pattern_, &RecordEditingPattern::editModeEntered, this, &CellScreen::enterEditMode);
  connect(pattern_, &RecordEditingPattern::browseModeEntered, this,
          &CellScreen::returnToBrowseMode);
  connect(selectMachineButton_, &QPushButton::clicked, this, &CellScreen::selectMachine);
  connect(confirmButton_, &QPushButton::clicked, this, &CellScreen::confirmMachines);
  connect(refreshButton_, &QPushButton::clicked, this, &CellScreen::refreshMachineList);

  pattern_->open({assignmentSource_, machineSource_});
  cellIdBox_->setFocus();
}

void CellScreen::enterEditMode() {
  showPicker(true);
  fillMachineList();
  chosen_.clear();
  // Text3 shows what CONFIRM would write; with the choice begun anew that is nothing yet.
  chosenMachinesBox_->clear();
}

void CellScreen::returnToBrowseMode() { showPicker(false); }

void CellScreen::showPicker(bool shown) {
  selectMachineButton_->setVisible(shown);
  machinePicker_->setVisible(shown);
  pickerLabel_->setVisible(shown);
  chosenMachinesBox_->setVisible(shown);
  assignedMachineList_->setVisible(!shown);
  refreshButton_->setVisible(!shown);
  refreshLabel_->setVisible(!shown);
}

// One entry per machine in table order. Filling the list leaves its text as it was: adding the
// first entry would otherwise show that entry.
void CellScreen::fillMachineList() {
  const QString text = machinePicker_->currentText();
  machinePicker_->clear();
  QStringList entries;
  if (jet::Cursor* cursor = machineSource_->cursor()) {
    const jet::Status status = listMachineEntries(*cursor, &entries);
    if (!status.ok()) {
      messages::show(this, QStringLiteral("The machine list could not be read whole: %1")
                               .arg(QString::fromStdString(status.message())));
    }
  }
  machinePicker_->addItems(entries);
  machinePicker_->setCurrentIndex(-1);
  machinePicker_->setEditText(text);
}

void CellScreen::selectMachine() {
  const Outcome<> chosen = chosen_.choose(machinePicker_->currentText());
  if (!chosen) {
    messages::show(this, chosen.message());
    return;
  }
  chosenMachinesBox_->setText(chosen_.text());
  confirmButton_->setEnabled(true);
}

void CellScreen::confirmMachines() {
  const Outcome<Assignment> assigned =
      assignMachines(*assignmentSource_, cellIdBox_->text(), chosen_.machines());
  if (!assigned)
    messages::show(this, assigned.message());
  else if (!assigned->notice.isEmpty())
    messages::show(this, assigned->notice);
}

void CellScreen::refreshMachineList() {
  assignedMachineList_->clear();
  jet::Cursor* cursor = assignmentSource_->cursor();
  if (!cursor) return;
  CellMachines machines;
  const jet::Status status = findMachinesOfCell(*cursor, cellIdBox_->text(), &machines);
  assignedMachineList_->addItems(machines.texts);
  if (!status.ok()) {
    messages::show(this, QStringLiteral("The machines of the cell could not all be read: %1")
                             .arg(QString::fromStdString(status.message())));
  }
}

void CellScreen::closeEvent(QCloseEvent* event) {
  pattern_->close();
  event->accept();
}
