#include "records/part_screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>

#include "forms/form_metrics.h"
#include "forms/messages.h"
#include "record_source/record_source.h"
#include "records/new_part_id.h"
#include "records/record_editing_pattern.h"
#include "records/screen_controls.h"
#include "records/step_list.h"
#include "records/step_writer.h"
#include "schema/schema_names.h"

using namespace screencontrols;

namespace {

// A step list shows its texts in the order given. A plain string model is filled in one step,
// with no item object per row, so a refill over a part with hundreds of steps stays quick.
QListView* stepList(QWidget* screen, const char* name, int left, int top, int width, int height) {
  auto* list = new QListView(screen);
  list->setObjectName(QString::fromLatin1(name));
  list->setModel(new QStringListModel(list));
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setUniformItemSizes(true);
  form::place(list, left, top, width, height);
  return list;
}

QStringListModel* texts(QListView* list) { return static_cast<QStringListModel*>(list->model()); }

void append(QListView* list, const QString& text) {
  QStringListModel* model = texts(list);
  const int row = model->rowCount();
  model->insertRows(row, 1);
  model->setData(model->index(row), text);
}

}  // namespace

PartScreen::PartScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Createpart"));
  setWindowTitle(QStringLiteral("Form2"));
  buildControls();
  setUpRecordEditing();
  setFocusOrder();
  showStepEntry(false);
  openSources();
}

void PartScreen::buildControls() {
  titleLabel_ = label(this, "Label1", QStringLiteral("Create/Edit Part Records Form"), titleFont(),
                      88, 0, 441, 49);
  partIdLabel_ = label(this, "Label2", QStringLiteral("Part  ID :"), fieldFont(), 32, 72, 105, 33);
  partIdBox_ = textBox(this, "Text1", 224, 72, 129, 25);
  descriptionLabel_ =
      label(this, "Label3", QStringLiteral("Part Description :"), fieldFont(), 32, 120, 145, 33);
  descriptionBox_ = textBox(this, "Text2", 224, 120, 129, 25);
  stepEntryLabel_ =
      label(this, "Label5", QStringLiteral("Process Plan ID           Operation       Machine"),
            fieldFont(), 32, 168, 369, 33);
  machineTimeLabel_ =
      label(this, "Label6", QStringLiteral("Machine Time"), fieldFont(), 432, 168, 113, 25);
  stepPlanBox_ = textBox(this, "Text3", 72, 192, 49, 33);
  stepOperationBox_ = textBox(this, "Text4", 224, 192, 49, 33);
  stepMachineBox_ = textBox(this, "Text5", 328, 192, 49, 33);
  stepTimeBox_ = textBox(this, "Text6", 440, 192, 49, 33);
  addStepButton_ = new QPushButton(QStringLiteral("Add Step"), this);
  addStepButton_->setObjectName(QStringLiteral("Command5"));
  form::place(addStepButton_, 568, 192, 113, 33);
  stepListsLabel_ =
      label(this, "Label4",
            QStringLiteral("Corresponding      Process Plans  ID    Operations        "
                           "Machines       Machine Time"),
            fieldFont(), 24, 240, 673, 25);
  planList_ = stepList(this, "List1", 184, 272, 105, 69);
  operationList_ = stepList(this, "List2", 312, 272, 105, 69);
  machineList_ = stepList(this, "List3", 440, 272, 97, 69);
  machineTimeList_ = stepList(this, "List4", 560, 272, 89, 69);
  // Row k of the four lists is one step: scrolling one list scrolls the others along.
  for (QListView* from : {planList_, operationList_, machineList_, machineTimeList_}) {
    for (QListView* to : {planList_, operationList_, machineList_, machineTimeList_}) {
      if (from != to) {
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                &QScrollBar::setValue);
      }
    }
  }
}

void PartScreen::setUpRecordEditing() {
  pattern_ = new RecordEditingPattern(this, QString::fromLatin1(schema::kPart),
                                      QStringLiteral("Part Table"));
  form::place(pattern_->navigationBar(), 368, 88, 81, 41);
  form::place(pattern_->doneButton(), 480, 72, 89, 81);
  form::place(pattern_->editButton(), 40, 376, 113, 33);
  form::place(pattern_->addNewButton(), 176, 376, 121, 33);
  form::place(pattern_->closeButton(), 320, 376, 105, 33);
  pattern_->bind(partIdBox_, QString::fromLatin1(schema::kPartId));
  pattern_->bind(descriptionBox_, QString::fromLatin1(schema::kPartDescription));
}

void PartScreen::setFocusOrder() {
  QWidget* order[] = {partIdBox_,
                      descriptionBox_,
                      pattern_->doneButton(),
                      stepPlanBox_,
                      stepOperationBox_,
                      stepMachineBox_,
                      stepTimeBox_,
                      addStepButton_,
                      planList_,
                      operationList_,
                      machineList_,
                      machineTimeList_,
                      pattern_->editButton(),
                      pattern_->addNewButton(),
                      pattern_->closeButton()};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void PartScreen::openSources() {
  // The step table opens first: Data1 showing its first part already changes Text1, and every
  // change of Text1 scans the steps.
  stepSource_ = new RecordSource(QString::fromLatin1(schema::kProcessPlanStep), this);
  stepSource_->setObjectName(QStringLiteral("pps"));

  connect(partIdBox_, &QLineEdit::textChanged, this, &PartScreen::refillStepLists);
  connect(pattern_, &RecordEditingPattern::editModeEntered, this, &PartScreen::enterEditMode);
  connect(pattern_, &RecordEditingPattern::browseModeEntered, this,
          [this] { showStepEntry(false); });
  pattern_->setBeforeDone([this] { return writeSteps(); });
  connect(addStepButton_, &QPushButton::clicked, this, &PartScreen::addStep);

  pattern_->open({stepSource_});
  // A first part whose ID text is empty changes nothing in Text1; the lists then show the
  // steps stored without a part ID, which are none.
  partIdBox_->setFocus();
}

void PartScreen::refillStepLists() {
  StepRows rows;
  jet::Status status;
  if (jet::Cursor* cursor = stepSource_->cursor()) {
    status = steps_.refresh(*cursor, stepSource_->dataVersion());
    steps_.find(partIdBox_->text(), &rows);
  }
  texts(planList_)->setStringList(rows.processPlanIds);
  texts(operationList_)->setStringList(rows.operations);
  texts(machineList_)->setStringList(rows.machines);
  texts(machineTimeList_)->setStringList(rows.machineTimes);
  if (!status.ok()) {
    messages::show(this, QStringLiteral("The steps of the part could not all be read: %1")
                             .arg(QString::fromStdString(status.message())));
  }
}

void PartScreen::enterEditMode(bool newRecord) {
  if (newRecord) {
    // A new part and its steps are entered together: Data1 stays on the new part until DONE.
    pattern_->source()->setEnabled(false);
    showStepEntry(true);
  }
  pending_.clear();
}

void PartScreen::addStep() {
  const StepTexts typed{stepPlanBox_->text(), stepOperationBox_->text(), stepMachineBox_->text(),
                        stepTimeBox_->text()};
  const Outcome<> taken = pending_.add(typed);
  if (!taken) {
    messages::show(this, taken.message());
    return;
  }
  append(planList_, typed.processPlanId);
  append(operationList_, typed.operation);
  append(machineList_, typed.machine);
  append(machineTimeList_, typed.machineTime);
  stepPlanBox_->clear();
  stepOperationBox_->clear();
  stepMachineBox_->clear();
  stepTimeBox_->clear();
}

// Runs when DONE is clicked, before the screen returns to browse mode: writes the pending
// steps under the part ID now in Text1. If they cannot all be written the screen stays in
// edit mode with the rest still pending, and the user has been told why.
bool PartScreen::writeSteps() {
  const Outcome<> stored = storePendingSteps();
  if (!stored) {
    messages::show(this, stored.message());
    return false;
  }
  pattern_->source()->setEnabled(true);
  return true;
}

// Writes the pending steps under the part ID in Text1, once every check the new part record
// will face has passed: its ID is one the steps can carry and no stored part has, and every
// field typed for it is one the part table takes. Otherwise nothing is written, since a part
// the table refused (and the user then gave up) would leave its steps without it.
Outcome<> PartScreen::storePendingSteps() {
  if (pending_.empty()) return {};
  if (Outcome<> id = checkPartIdOfSteps(*stepSource_, partIdBox_->text(), pending_.count()); !id)
    return id;
  if (jet::Database* db = stepSource_->database()) {
    if (Outcome<> free = checkPartIdIsFree(*db, partIdBox_->text()); !free) return free;
  }
  if (Outcome<> part = pattern_->source()->checkEdits(); !part) {
    return fail(
        QStringLiteral("The new part could not be stored, %1, so its steps were not written. "
                       "Correct the part and click DONE again.")
            .arg(part.message()));
  }
  const int before = pending_.count();
  Outcome<> written = writePendingSteps(*stepSource_, partIdBox_->text(), pending_);
  if (pending_.count() != before) steps_.invalidate();
  return written;
}

void PartScreen::showStepEntry(bool shown) {
  for (QWidget* w :
       {static_cast<QWidget*>(stepEntryLabel_), static_cast<QWidget*>(machineTimeLabel_),
        static_cast<QWidget*>(stepPlanBox_), static_cast<QWidget*>(stepOperationBox_),
        static_cast<QWidget*>(stepMachineBox_), static_cast<QWidget*>(stepTimeBox_),
        static_cast<QWidget*>(addStepButton_)}) {
    w->setVisible(shown);
  }
}

void PartScreen::closeEvent(QCloseEvent* event) {
  // Closing while a new part's steps are pending writes them, as closing writes the part's own
  // typing: a part is not stored without the steps entered with it.
  if (!pending_.empty()) {
    const Outcome<> stored = storePendingSteps();
    if (!stored) {
      messages::show(this,
                     stored.message() + QStringLiteral("\nThe screen closes; these steps are not "
                                                       "stored."));
    }
  }
  pattern_->close();
  event->accept();
}
