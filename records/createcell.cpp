#include "records/createcell.h"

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

  Label1 = label(this, "Label1", QStringLiteral("Create/Edit Cell Records Form"), titleFont(), 88,
                 0, 441, 49);
  Label2 = label(this, "Label2", QStringLiteral("Cell  ID :"), fieldFont(), 0, 72, 105, 33);
  Text1 = textBox(this, "Text1", 224, 72, 129, 25);
  Label3 =
      label(this, "Label3", QStringLiteral("Cell Description :"), fieldFont(), 0, 120, 145, 33);
  Text2 = textBox(this, "Text2", 224, 120, 129, 25);
  Label5 = label(this, "Label5", QStringLiteral("Select Corresponding Machines from List"),
                 fieldFont(), 8, 224, 209, 57);
  Label5->setWordWrap(true);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->setEditText(QStringLiteral("Machine List"));
  form::place(Combo1, 232, 224, 113, 21);
  // The box is narrow: show a chosen entry from its start, where the machine number stands.
  connect(Combo1, &QComboBox::currentIndexChanged, this,
          [this] { Combo1->lineEdit()->setCursorPosition(0); });
  Command6 = button(this, "Command6", QStringLiteral("Select  ->"), 368, 224, 81, 25);
  Text3 = textBox(this, "Text3", 464, 224, 129, 25);
  Text3->setEnabled(false);
  Command7 = button(this, "Command7", QStringLiteral("CONFIRM"), 608, 224, 97, 25);
  Command7->setEnabled(false);
  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setFont(form::font("Arial", 8.25));
  form::place(List1, 224, 248, 137, 74);
  Command5 = button(this, "Command5", QStringLiteral("REFRESH"), 376, 264, 145, 25);
  Label4 = label(this, "Label4",
                 QStringLiteral("Click to See Machine IDs Corresponding to Selected Cell"),
                 form::font(kTimes, 9.75), 376, 296, 305, 25);

  pattern_ =
      new RecordEditingPattern(this, QString::fromLatin1(schema::kCell), QStringLiteral("Cell"));
  form::place(pattern_->navigationBar(), 232, 160, 105, 41);
  form::place(pattern_->doneButton(), 480, 64, 89, 81);
  form::place(pattern_->editButton(), 24, 352, 113, 33);
  form::place(pattern_->addNewButton(), 200, 352, 121, 33);
  form::place(pattern_->closeButton(), 392, 352, 105, 33);
  pattern_->bind(Text1, QString::fromLatin1(schema::kCellId));
  pattern_->bind(Text2, QString::fromLatin1(schema::kCellDescription));

  QWidget* order[] = {Text1,
                      Text2,
                      pattern_->doneButton(),
                      Combo1,
                      Command6,
                      Command7,
                      List1,
                      Command5,
                      pattern_->editButton(),
                      pattern_->addNewButton(),
                      pattern_->closeButton()};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  showPicker(false);

  Data2 = hiddenSource(this, schema::kMachineCellXref, "Data2");
  Data3 = hiddenSource(this, schema::kMachine, "Data3");

  connect(pattern_, &RecordEditingPattern::editModeEntered, this, &CellScreen::enterEditMode);
  connect(pattern_, &RecordEditingPattern::browseModeEntered, this,
          &CellScreen::returnToBrowseMode);
  connect(Command6, &QPushButton::clicked, this, &CellScreen::selectMachine);
  connect(Command7, &QPushButton::clicked, this, &CellScreen::confirmMachines);
  connect(Command5, &QPushButton::clicked, this, &CellScreen::refreshMachineList);

  pattern_->open({Data2, Data3});
  Text1->setFocus();
}

void CellScreen::enterEditMode() {
  showPicker(true);
  fillMachineList();
  chosen_.clear();
  // Text3 shows what CONFIRM would write; with the choice begun anew that is nothing yet.
  Text3->clear();
}

void CellScreen::returnToBrowseMode() { showPicker(false); }

void CellScreen::showPicker(bool shown) {
  Command6->setVisible(shown);
  Combo1->setVisible(shown);
  Label5->setVisible(shown);
  Text3->setVisible(shown);
  List1->setVisible(!shown);
  Command5->setVisible(!shown);
  Label4->setVisible(!shown);
}

// One entry per machine in table order. Filling the list leaves its text as it was: adding the
// first entry would otherwise show that entry.
void CellScreen::fillMachineList() {
  const QString text = Combo1->currentText();
  Combo1->clear();
  QStringList entries;
  if (jet::Cursor* cursor = Data3->cursor()) {
    const jet::Status status = listMachineEntries(*cursor, &entries);
    if (!status.ok()) {
      messages::show(this, QStringLiteral("The machine list could not be read whole: %1")
                               .arg(QString::fromStdString(status.message())));
    }
  }
  Combo1->addItems(entries);
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(text);
}

void CellScreen::selectMachine() {
  const Outcome<> chosen = chosen_.choose(Combo1->currentText());
  if (!chosen) {
    messages::show(this, chosen.message());
    return;
  }
  Text3->setText(chosen_.text());
  Command7->setEnabled(true);
}

void CellScreen::confirmMachines() {
  const Outcome<Assignment> assigned = assignMachines(*Data2, Text1->text(), chosen_.machines());
  if (!assigned)
    messages::show(this, assigned.message());
  else if (!assigned->notice.isEmpty())
    messages::show(this, assigned->notice);
}

void CellScreen::refreshMachineList() {
  List1->clear();
  jet::Cursor* cursor = Data2->cursor();
  if (!cursor) return;
  CellMachines machines;
  const jet::Status status = findMachinesOfCell(*cursor, Text1->text(), &machines);
  List1->addItems(machines.texts);
  if (!status.ok()) {
    messages::show(this, QStringLiteral("The machines of the cell could not all be read: %1")
                             .arg(QString::fromStdString(status.message())));
  }
}

void CellScreen::closeEvent(QCloseEvent* event) {
  pattern_->close();
  event->accept();
}
