#include "records/createpart.h"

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

  Label1 = label(this, "Label1", QStringLiteral("Create/Edit Part Records Form"), titleFont(), 88,
                 0, 441, 49);
  Label2 = label(this, "Label2", QStringLiteral("Part  ID :"), fieldFont(), 32, 72, 105, 33);
  Text1 = textBox(this, "Text1", 224, 72, 129, 25);
  Label3 =
      label(this, "Label3", QStringLiteral("Part Description :"), fieldFont(), 32, 120, 145, 33);
  Text2 = textBox(this, "Text2", 224, 120, 129, 25);
  Label5 =
      label(this, "Label5", QStringLiteral("Process Plan ID           Operation       Machine"),
            fieldFont(), 32, 168, 369, 33);
  Label6 = label(this, "Label6", QStringLiteral("Machine Time"), fieldFont(), 432, 168, 113, 25);
  Text3 = textBox(this, "Text3", 72, 192, 49, 33);
  Text4 = textBox(this, "Text4", 224, 192, 49, 33);
  Text5 = textBox(this, "Text5", 328, 192, 49, 33);
  Text6 = textBox(this, "Text6", 440, 192, 49, 33);
  Command5 = new QPushButton(QStringLiteral("Add Step"), this);
  Command5->setObjectName(QStringLiteral("Command5"));
  form::place(Command5, 568, 192, 113, 33);
  Label4 = label(this, "Label4",
                 QStringLiteral("Corresponding      Process Plans  ID    Operations        "
                                "Machines       Machine Time"),
                 fieldFont(), 24, 240, 673, 25);
  List1 = stepList(this, "List1", 184, 272, 105, 69);
  List2 = stepList(this, "List2", 312, 272, 105, 69);
  List3 = stepList(this, "List3", 440, 272, 97, 69);
  List4 = stepList(this, "List4", 560, 272, 89, 69);
  // Row k of the four lists is one step: scrolling one list scrolls the others along.
  for (QListView* from : {List1, List2, List3, List4}) {
    for (QListView* to : {List1, List2, List3, List4}) {
      if (from != to) {
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                &QScrollBar::setValue);
      }
    }
  }

  pattern_ = new RecordEditingPattern(this, QString::fromLatin1(schema::kPart),
                                      QStringLiteral("Part Table"));
  form::place(pattern_->navigationBar(), 368, 88, 81, 41);
  form::place(pattern_->doneButton(), 480, 72, 89, 81);
  form::place(pattern_->editButton(), 40, 376, 113, 33);
  form::place(pattern_->addNewButton(), 176, 376, 121, 33);
  form::place(pattern_->closeButton(), 320, 376, 105, 33);
  pattern_->bind(Text1, QString::fromLatin1(schema::kPartId));
  pattern_->bind(Text2, QString::fromLatin1(schema::kPartDescription));

  QWidget* order[] = {Text1,
                      Text2,
                      pattern_->doneButton(),
                      Text3,
                      Text4,
                      Text5,
                      Text6,
                      Command5,
                      List1,
                      List2,
                      List3,
                      List4,
                      pattern_->editButton(),
                      pattern_->addNewButton(),
                      pattern_->closeButton()};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  showStepEntry(false);

  // The step table opens first: Data1 showing its first part already changes Text1, and every
  // change of Text1 scans the steps.
  pps = new RecordSource(QString::fromLatin1(schema::kProcessPlanStep), this);
  pps->setObjectName(QStringLiteral("pps"));

  connect(Text1, &QLineEdit::textChanged, this, &PartScreen::refillStepLists);
  connect(pattern_, &RecordEditingPattern::editModeEntered, this, &PartScreen::enterEditMode);
  connect(pattern_, &RecordEditingPattern::browseModeEntered, this,
          [this] { showStepEntry(false); });
  pattern_->setBeforeDone([this] { return writeSteps(); });
  connect(Command5, &QPushButton::clicked, this, &PartScreen::addStep);

  pattern_->open({pps});
  // A first part whose ID text is empty changes nothing in Text1; the lists then show the
  // steps stored without a part ID, which are none.
  Text1->setFocus();
}

void PartScreen::refillStepLists() {
  StepRows rows;
  jet::Status status;
  if (jet::Cursor* cursor = pps->cursor()) {
    status = steps_.refresh(*cursor, pps->dataVersion());
    steps_.find(Text1->text(), &rows);
  }
  texts(List1)->setStringList(rows.processPlanIds);
  texts(List2)->setStringList(rows.operations);
  texts(List3)->setStringList(rows.machines);
  texts(List4)->setStringList(rows.machineTimes);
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
  const StepTexts typed{Text3->text(), Text4->text(), Text5->text(), Text6->text()};
  const Outcome<> taken = pending_.add(typed);
  if (!taken) {
    messages::show(this, taken.message());
    return;
  }
  append(List1, typed.processPlanId);
  append(List2, typed.operation);
  append(List3, typed.machine);
  append(List4, typed.machineTime);
  Text3->clear();
  Text4->clear();
  Text5->clear();
  Text6->clear();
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
  if (Outcome<> id = checkPartIdOfSteps(*pps, Text1->text(), pending_.count()); !id) return id;
  if (jet::Database* db = pps->database()) {
    if (Outcome<> free = checkPartIdIsFree(*db, Text1->text()); !free) return free;
  }
  if (Outcome<> part = pattern_->source()->checkEdits(); !part) {
    return fail(
        QStringLiteral("The new part could not be stored, %1, so its steps were not written. "
                       "Correct the part and click DONE again.")
            .arg(part.message()));
  }
  const int before = pending_.count();
  Outcome<> written = writePendingSteps(*pps, Text1->text(), pending_);
  if (pending_.count() != before) steps_.invalidate();
  return written;
}

void PartScreen::showStepEntry(bool shown) {
  for (QWidget* w :
       {static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6), static_cast<QWidget*>(Text3),
        static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Text6),
        static_cast<QWidget*>(Command5)}) {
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
