// The part screen over real database files: the step lists that follow Text1, the step entry
// of a new part, and the writing of its steps at DONE.
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <filesystem>

#include "record_screen_support.h"
#include "records/part_screen.h"
#include "support/plant_database.h"

using jet::Value;

namespace {

void addPart(PlantDatabase& db, int id, const char* description) {
  db.insert("PART", {{"PART_ID", Value::Int(id)}, {"PART_DESCRIPTION", Value::Text(description)}});
}

void addStep(PlantDatabase& db, int plan, int op, int machine, int time, int part) {
  db.insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", Value::Int(plan)},
                                  {"OPERATION_NO", Value::Int(op)},
                                  {"MACHINE_ID", Value::Int(machine)},
                                  {"MACHINE_TIME", Value::Int(time)},
                                  {"PART_ID", Value::Int(part)}});
}

QStringList items(QWidget* screen, const char* list) {
  QListView* l = control<QListView>(screen, list);
  QStringList out;
  for (int i = 0; i < l->model()->rowCount(); ++i) out << l->model()->index(i, 0).data().toString();
  return out;
}

// The four step lists, row by row: "plan,op,machine,time".
QStringList stepRows(QWidget* screen) {
  const QStringList a = items(screen, "List1"), b = items(screen, "List2"),
                    c = items(screen, "List3"), d = items(screen, "List4");
  QStringList rows;
  for (int i = 0; i < a.size(); ++i) {
    rows << QStringList({a[i], b.value(i, "?"), c.value(i, "?"), d.value(i, "?")}).join(',');
  }
  if (b.size() != a.size() || c.size() != a.size() || d.size() != a.size()) rows << "uneven";
  return rows;
}

void enterStep(QWidget* s, const QString& plan, const QString& op, const QString& machine,
               const QString& time) {
  type(s, "Text3", plan);
  type(s, "Text4", op);
  type(s, "Text5", machine);
  type(s, "Text6", time);
  click(s, "Command5");
}

// Stored steps as "plan,op,machine,time,part", in table order.
QStringList storedSteps(const PlantDatabase& db) {
  QStringList out;
  const auto plan = db.columnText("PROCESS_PLAN_STEP", "PROCESS_PLAN_ID");
  const auto op = db.columnText("PROCESS_PLAN_STEP", "OPERATION_NO");
  const auto machine = db.columnText("PROCESS_PLAN_STEP", "MACHINE_ID");
  const auto time = db.columnText("PROCESS_PLAN_STEP", "MACHINE_TIME");
  const auto part = db.columnText("PROCESS_PLAN_STEP", "PART_ID");
  for (size_t i = 0; i < plan.size(); ++i) {
    out << QStringList({plan[i], op[i], machine[i], time[i], part[i]}).join(',');
  }
  return out;
}

bool stepEntryShown(QWidget* s) {
  for (const char* name : {"Label5", "Label6", "Text3", "Text4", "Text5", "Text6", "Command5"}) {
    if (!control<QWidget>(s, name)->isVisible()) return false;
  }
  return true;
}

bool stepEntryHidden(QWidget* s) {
  for (const char* name : {"Label5", "Label6", "Text3", "Text4", "Text5", "Text6", "Command5"}) {
    if (control<QWidget>(s, name)->isVisible()) return false;
  }
  return true;
}

}  // namespace

class CreatepartTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    log_ = std::make_unique<MessageLog>();
    db_ = std::make_unique<PlantDatabase>();
    addPart(*db_, 1, "Bracket");
    addPart(*db_, 3, "Gear");
    addPart(*db_, 12, "Coupling");
    addStep(*db_, 101, 1, 3, 25, 1);
    addStep(*db_, 1201, 1, 4, 10, 12);
    addStep(*db_, 102, 2, 5, 40, 1);
    addStep(*db_, 1202, 2, 2, 15, 12);
    QVERIFY2(db_->ok(), db_->error().c_str());
  }
  void cleanup() {
    db_.reset();
    log_.reset();
  }

  void opensOnTheFirstPartWithItsStepsListedInTableOrder() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Form2"));
    QCOMPARE(box(&screen, "Text1")->text(), QStringLiteral("1"));
    QCOMPARE(stepRows(&screen), QStringList({"101,1,3,25", "102,2,5,40"}));
    QVERIFY(box(&screen, "Text1")->isReadOnly());
    QVERIFY(stepEntryHidden(&screen));
    QVERIFY(!button(&screen, "Command4")->isVisible());
    QVERIFY(navigationBar(&screen)->isEnabled());
    QCOMPARE(navigationBar(&screen)->caption(), QStringLiteral("Part Table"));
    QCOMPARE(control<QLabel>(&screen, "Label5")->text(),
             QStringLiteral("Process Plan ID           Operation       Machine"));
    QCOMPARE(control<QLabel>(&screen, "Label4")->text(),
             QStringLiteral("Corresponding      Process Plans  ID    Operations        Machines  "
                            "     Machine Time"));
    QCOMPARE(control<QListView>(&screen, "List3")->geometry(), QRect(440, 272, 97, 69));
    QVERIFY(log_->texts.isEmpty());
  }

  void movingToAPartWithoutStepsEmptiesTheLists() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    bar(&screen, "next");
    QCOMPARE(box(&screen, "Text1")->text(), QStringLiteral("3"));
    QCOMPARE(stepRows(&screen), QStringList());
    bar(&screen, "next");
    QCOMPARE(stepRows(&screen), QStringList({"1201,1,4,10", "1202,2,2,15"}));
  }

  // Every keystroke refills; the IDs are compared as text.
  void typingIntoTheIdListsTheStepsOfEachTextInTurn() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    QCOMPARE(stepRows(&screen), QStringList());
    type(&screen, "Text1", "1");
    QCOMPARE(stepRows(&screen), QStringList({"101,1,3,25", "102,2,5,40"}));
    type(&screen, "Text1", "2");
    QCOMPARE(stepRows(&screen), QStringList({"1201,1,4,10", "1202,2,2,15"}));
    erase(&screen, "Text1");
    type(&screen, "Text1", "01");
    QCOMPARE(stepRows(&screen), QStringList());
  }

  // A step saved by another handle is listed at the next keystroke, even when the save left
  // the file's size and modification time as they were (a coarse clock, a page rewritten in
  // place), which no look at the file's times could tell.
  void aStepSavedElsewhereIsListedAtTheNextKeystroke() {
    const std::string path = db_->databasePath();
    const auto settled = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::filesystem::last_write_time(path, settled);
    PartScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    type(&screen, "Text1", "3");
    QCOMPARE(stepRows(&screen), QStringList());

    const auto size = std::filesystem::file_size(path);
    addStep(*db_, 301, 1, 6, 20, 3);
    QVERIFY2(db_->ok(), db_->error().c_str());
    QCOMPARE(std::filesystem::file_size(path), size);
    std::filesystem::last_write_time(path, settled);

    erase(&screen, "Text1");
    type(&screen, "Text1", "3");
    QCOMPARE(stepRows(&screen), QStringList({"301,1,6,20"}));
  }

  void addNewGreysTheBarUntilDoneWhileEditLeavesItUsable() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    QVERIFY(!navigationBar(&screen)->isEnabled());
    QVERIFY(stepEntryShown(&screen));
    bar(&screen, "next");
    QCOMPARE(box(&screen, "Text1")->text(), QString());
    click(&screen, "Command4");
    QVERIFY(navigationBar(&screen)->isEnabled());
    QVERIFY(stepEntryHidden(&screen));

    click(&screen, "Command1");
    QVERIFY(navigationBar(&screen)->isEnabled());
    QVERIFY(stepEntryHidden(&screen));
    QVERIFY(!box(&screen, "Text1")->isReadOnly());
    bar(&screen, "next");
    QVERIFY(!box(&screen, "Text1")->text().isEmpty());
  }

  // The entered steps are listed as typed and written, converted, in the order entered with the
  // part ID typed at DONE.
  void doneWritesTheEnteredStepsInOrderUnderThePartIdTyped() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    enterStep(&screen, "701", "1", "3", "25");
    enterStep(&screen, "701", "2", " 5", "40");
    QCOMPARE(stepRows(&screen), QStringList({"701,1,3,25", "701,2, 5,40"}));
    QCOMPARE(box(&screen, "Text3")->text(), QString());
    type(&screen, "Text1", "7");  // refills from the table: the entered steps leave the lists
    QCOMPARE(stepRows(&screen), QStringList());
    type(&screen, "Text2", "Spindle");
    click(&screen, "Command4");
    QCOMPARE(storedSteps(*db_).mid(4), QStringList({"701,1,3,25,7", "701,2,5,40,7"}));
    QVERIFY(box(&screen, "Text1")->isReadOnly());
    QCOMPARE(screen.pendingSteps().count(), 0);
    screen.close();
    QCOMPARE(db_->columnText("PART", "PART_ID").back(), QStringLiteral("7"));
  }

  void doneWithoutStepsOrAfterEditWritesNoStep() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    click(&screen, "Command4");
    QCOMPARE(storedSteps(*db_).size(), 4);

    click(&screen, "Command2");
    type(&screen, "Text1", "8");
    enterStep(&screen, "801", "1", "3", "25");
    click(&screen, "Command4");
    QCOMPARE(storedSteps(*db_).size(), 5);
    click(&screen, "Command1");
    click(&screen, "Command4");
    QCOMPARE(storedSteps(*db_).size(), 5);
  }

  void tenStepsAreWrittenAndAnEleventhIsRefused() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    type(&screen, "Text1", "9");
    for (int k = 1; k <= 10; ++k) enterStep(&screen, "901", QString::number(k), "3", "5");
    QVERIFY(log_->texts.isEmpty());
    enterStep(&screen, "901", "11", "3", "5");
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY(log_->texts[0].contains("10"));
    QCOMPARE(items(&screen, "List2").size(), 10);
    QCOMPARE(box(&screen, "Text4")->text(), QStringLiteral("11"));  // kept for the user
    // The rows of the four lists stay side by side when one of them is scrolled.
    QScrollBar* first = control<QListView>(&screen, "List1")->verticalScrollBar();
    QTRY_VERIFY(first->maximum() > 0);
    first->setValue(first->maximum());
    for (const char* other : {"List2", "List3", "List4"}) {
      QCOMPARE(control<QListView>(&screen, other)->verticalScrollBar()->value(), first->value());
    }
    click(&screen, "Command4");
    const QStringList stored = storedSteps(*db_).mid(4);
    QCOMPARE(stored.size(), 10);
    QCOMPARE(stored.first(), QStringLiteral("901,1,3,5,9"));
    QCOMPARE(stored.last(), QStringLiteral("901,10,3,5,9"));
  }

  void aStepWithABoxThatIsNoNumberIsNotTakenAndTheBoxIsNamed() {
    struct Case {
      const char* plan;
      const char* op;
      const char* machine;
      const char* time;
      const char* box;
    };
    const Case cases[] = {{"", "1", "3", "25", "Process Plan ID"},
                          {"701", "one", "3", "25", "Operation"},
                          {"701", "1", "3", "99999", "Machine Time"}};
    for (const Case& c : cases) {
      log_->texts.clear();
      PartScreen screen;
      QVERIFY(showActive(&screen));
      click(&screen, "Command2");
      enterStep(&screen, c.plan, c.op, c.machine, c.time);
      QCOMPARE(log_->texts.size(), 1);
      QVERIFY2(log_->texts[0].contains(QLatin1String(c.box)), qPrintable(log_->texts[0]));
      QCOMPARE(stepRows(&screen), QStringList());
      QCOMPARE(screen.pendingSteps().count(), 0);
      QCOMPARE(box(&screen, "Text6")->text(), QString::fromLatin1(c.time));
      type(&screen, "Text1", "7");
      click(&screen, "Command4");
      QCOMPARE(storedSteps(*db_).size(), 4);
      screen.close();
    }
  }

  // A part ID the column cannot take, none, or one a stored part has, writes no step: the
  // screen stays in edit mode with the steps pending until the ID is corrected.
  void aPartIdTheDatabaseCannotTakeWritesNoStepAndKeepsThem() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    enterStep(&screen, "701", "1", "3", "25");
    enterStep(&screen, "701", "2", "5", "40");
    click(&screen, "Command4");
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY(log_->texts[0].contains("Part ID box is empty"));
    type(&screen, "Text1", "7x");
    click(&screen, "Command4");
    QCOMPARE(log_->texts.size(), 2);
    QVERIFY2(log_->texts[1].contains("\"7x\""), qPrintable(log_->texts[1]));
    QCOMPARE(storedSteps(*db_).size(), 4);
    QVERIFY(button(&screen, "Command4")->isVisible());
    QVERIFY(!navigationBar(&screen)->isEnabled());

    // The ID of a stored part (as the database reads it, 03 is 3): the new part could not be
    // stored beside it, so neither are its steps.
    erase(&screen, "Text1");
    type(&screen, "Text1", "03");
    click(&screen, "Command4");
    QCOMPARE(log_->texts.size(), 3);
    QVERIFY2(log_->texts[2].contains("exists already"), qPrintable(log_->texts[2]));
    QCOMPARE(storedSteps(*db_).size(), 4);

    erase(&screen, "Text1");
    type(&screen, "Text1", "7");
    click(&screen, "Command4");
    QCOMPARE(storedSteps(*db_).mid(4), QStringList({"701,1,3,25,7", "701,2,5,40,7"}));
    QVERIFY(navigationBar(&screen)->isEnabled());
  }

  // A new part that the part table would refuse for a field other than its ID (a description
  // longer than the column's 50 characters) writes no step at DONE either: given up with
  // Escape, it would leave the steps without their part.
  void aPartTheTableWouldRefuseWritesNoStep() {
    PartScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    type(&screen, "Text1", "8");
    type(&screen, "Text2", QString(60, QLatin1Char('d')));
    enterStep(&screen, "801", "1", "3", "25");
    click(&screen, "Command4");
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY2(
        log_->texts[0].contains("PART_DESCRIPTION") && log_->texts[0].contains("50 characters"),
        qPrintable(log_->texts[0]));
    QCOMPARE(storedSteps(*db_).size(), 4);
    QVERIFY(button(&screen, "Command4")->isVisible());

    // Escape gives the new part up; its steps, still pending, have no part ID to go under.
    QTest::keyClick(control<QLineEdit>(&screen, "Text2"), Qt::Key_Escape);
    QCOMPARE(control<QLineEdit>(&screen, "Text1")->text(), QString());
    click(&screen, "Command4");
    QCOMPARE(storedSteps(*db_).size(), 4);

    // Typed again within bounds, the part and its steps are both stored.
    type(&screen, "Text1", "8");
    type(&screen, "Text2", QStringLiteral("Shaft"));
    click(&screen, "Command4");
    QCOMPARE(storedSteps(*db_).mid(4), QStringList({"801,1,3,25,8"}));
    screen.close();
    QCOMPARE(db_->columnText("PART", "PART_ID").back(), QStringLiteral("8"));
    QCOMPARE(log_->texts.size(), 2);
  }

  // Closing the screen writes the new part's typing, and so its entered steps as well.
  void closingInEditModeWritesThePendingSteps() {
    {
      PartScreen screen;
      QVERIFY(showActive(&screen));
      click(&screen, "Command2");
      type(&screen, "Text1", "5");
      enterStep(&screen, "501", "1", "3", "25");
      screen.close();
    }
    QCOMPARE(storedSteps(*db_).mid(4), QStringList({"501,1,3,25,5"}));
    QCOMPARE(db_->columnText("PART", "PART_ID").back(), QStringLiteral("5"));
  }

  // Without a database file the screen says so once, stays usable and writes nothing anywhere.
  void withoutADatabaseFileTheScreenSaysSoOnce() {
    QFile::remove(QString::fromStdString(db_->databasePath()));
    log_->texts.clear();
    PartScreen screen;
    QVERIFY(showActive(&screen));
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY2(log_->texts[0].contains("could not be opened"), qPrintable(log_->texts[0]));
    click(&screen, "Command2");
    click(&screen, "Command5");
    click(&screen, "Command4");
    click(&screen, "Command1");
    click(&screen, "Command4");
    screen.close();
    QVERIFY(!QFile::exists(QString::fromStdString(db_->databasePath())));
  }

 private:
  std::unique_ptr<MessageLog> log_;  // every message of a test, instead of a modal box
  std::unique_ptr<PlantDatabase> db_;
};

QTEST_MAIN(CreatepartTest)
#include "part_screen_qtest.moc"
