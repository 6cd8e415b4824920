#include "records/machine_screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "forms/form_metrics.h"
#include "records/record_editing_pattern.h"
#include "records/screen_controls.h"
#include "schema/schema_names.h"

using namespace screencontrols;

MachineScreen::MachineScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("createmachine"));
  setWindowTitle(QStringLiteral("Create Machine"));
  buildControls();
  setUpRecordEditing();
  setFocusOrder();
  pattern_->open();
  machineIdBox_->setFocus();
}

void MachineScreen::buildControls() {
  titleLabel_ = label(this, "Label1", QStringLiteral("Create/Edit Machine Records Form"),
                      titleFont(), 160, 24, 441, 49);
  machineIdLabel_ =
      label(this, "Label2", QStringLiteral("Machine  ID :"), fieldFont(), 72, 96, 105, 33);
  machineIdBox_ = textBox(this, "Text1", 304, 96, 129, 25);
  machineTimeLabel_ =
      label(this, "Label5", QStringLiteral("Machine  Time :"), fieldFont(), 72, 144, 145, 33);
  machineTimeBox_ = textBox(this, "Text4", 304, 144, 129, 25);
  nameLabel_ =
      label(this, "Label3", QStringLiteral("Machine  Name :"), fieldFont(), 72, 192, 145, 33);
  nameBox_ = textBox(this, "Text2", 304, 192, 129, 25);
  descriptionLabel_ = label(this, "Label4", QStringLiteral("Machine  Description :"), fieldFont(),
                            72, 240, 177, 33);
  descriptionBox_ = textBox(this, "Text3", 304, 240, 129, 25);
}

void MachineScreen::setUpRecordEditing() {
  pattern_ = new RecordEditingPattern(this, QString::fromLatin1(schema::kMachine),
                                      QStringLiteral("Machine Table"));
  form::place(pattern_->doneButton(), 552, 112, 89, 81);
  form::place(pattern_->addNewButton(), 224, 304, 121, 33);
  form::place(pattern_->closeButton(), 376, 304, 105, 33);
  // "Edit" has no size: the mouse cannot reach it, yet Tab from the description box stops on it
  // and the space bar presses it.
  form::place(pattern_->editButton(), 0, 0, 0, 0);
  form::place(pattern_->navigationBar(), 232, 336, 257, 41);

  pattern_->bind(machineIdBox_, QString::fromLatin1(schema::kMachineId));
  pattern_->bind(nameBox_, QString::fromLatin1(schema::kMachineName));
  pattern_->bind(descriptionBox_, QString::fromLatin1(schema::kMachineDescription));
  pattern_->bind(machineTimeBox_, QString::fromLatin1(schema::kMachineTime));
}

// The machine time box comes last: after "DONE", not in the order the boxes stand.
void MachineScreen::setFocusOrder() {
  QWidget* order[] = {machineIdBox_,
                      nameBox_,
                      descriptionBox_,
                      pattern_->editButton(),
                      pattern_->addNewButton(),
                      pattern_->closeButton(),
                      pattern_->doneButton(),
                      machineTimeBox_};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void MachineScreen::closeEvent(QCloseEvent* event) {
  pattern_->close();
  event->accept();
}
