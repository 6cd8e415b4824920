// The machine screen over real database files: the record editing pattern as the user meets it.
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QTest>

#include "forms/form_metrics.h"
#include "record_screen_support.h"
#include "records/machine_screen.h"
#include "support/plant_database.h"

using jet::Value;

namespace {

// Every machine made here has a failure rate of 0.05, so an empty rate in the table marks a row
// that the screen added.
void addMachine(PlantDatabase& db, int id, const char* name, const char* description, int time) {
  db.insert("MACHINE", {{"MACHINE_ID", Value::Int(id)},
                        {"MACHINE_NAME", Value::Text(name)},
                        {"MACHINE_DESCRIPTION", Value::Text(description)},
                        {"MACHINE_TIME", Value::Int(time)},
                        {"Failure_rate", Value::Double(0.05)}});
}

// One box left open to typing is enough to make this false.
bool locked(QWidget* screen) {
  for (const char* name : {"Text1", "Text2", "Text3", "Text4"}) {
    if (!box(screen, name)->isReadOnly()) return false;
  }
  return true;
}

// Browse mode means locked boxes, with Edit, Add New and Done visible and DONE hidden. "Visible"
// is Qt's flag and not what the eye sees: Edit counts as visible although it has no size.
bool browseMode(QWidget* s) {
  return locked(s) && button(s, "Command1")->isVisible() && button(s, "Command2")->isVisible() &&
         button(s, "Command3")->isVisible() && !button(s, "Command4")->isVisible();
}

// This is checked in full and not as !browseMode, so a screen caught between the modes, with some
// boxes locked or the wrong buttons showing, fails both.
bool editMode(QWidget* s) {
  for (const char* name : {"Text1", "Text2", "Text3", "Text4"}) {
    if (box(s, name)->isReadOnly()) return false;
  }
  return !button(s, "Command1")->isVisible() && !button(s, "Command2")->isVisible() &&
         !button(s, "Command3")->isVisible() && button(s, "Command4")->isVisible();
}

}  // namespace

// Each test starts from a new database with machines 1 and 2 and an empty message log.
// MachineScreen is not handed the database, so init has to build it before a screen is shown. The
// tests follow one record through the two modes: Command1 or Command2 enters edit mode, Command4
// only locks the boxes again, and a pending record is stored by moving off it or by closing the
// screen.
class CreatemachineTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    log_ = std::make_unique<MessageLog>();
    db_ = std::make_unique<PlantDatabase>();
    addMachine(*db_, 1, "Lathe", "CNC lathe", 4);
    addMachine(*db_, 2, "Mill", "Vertical mill", 6);
    QVERIFY2(db_->ok(), db_->error().c_str());
  }
  void cleanup() {
    db_.reset();
    log_.reset();
  }

  void opensInBrowseModeOnTheFirstMachineAsDesigned() {
    MachineScreen screen;
    QVERIFY(showActive(&screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Create Machine"));
    QVERIFY(browseMode(&screen));
    QCOMPARE(box(&screen, "Text1")->text(), QStringLiteral("1"));
    QCOMPARE(box(&screen, "Text2")->text(), QStringLiteral("Lathe"));
    QCOMPARE(box(&screen, "Text3")->text(), QStringLiteral("CNC lathe"));
    QCOMPARE(box(&screen, "Text4")->text(), QStringLiteral("4"));
    // focusWidget is null unless one of the application's windows is active, so this check and the
    // Tab test depend on showActive having succeeded.
    QCOMPARE(QApplication::focusWidget(), box(&screen, "Text1"));

    // Serves the labels and the buttons alike; `place` is x, y, width and height within the parent
    // widget.
    struct Caption {
      const char* name;
      const char* text;
      QRect place;
    };
    const Caption labels[] = {
        {"Label1", "Create/Edit Machine Records Form", {160, 24, 441, 49}},
        {"Label2", "Machine  ID :", {72, 96, 105, 33}},
        {"Label5", "Machine  Time :", {72, 144, 145, 33}},
        {"Label3", "Machine  Name :", {72, 192, 145, 33}},
        {"Label4", "Machine  Description :", {72, 240, 177, 33}},
    };
    for (const Caption& c : labels) {
      QLabel* l = control<QLabel>(&screen, c.name);
      QCOMPARE(l->text(), QString::fromLatin1(c.text));
      QCOMPARE(l->geometry(), c.place);
      QCOMPARE(l->font().family(), QStringLiteral("Times New Roman"));
    }
    QVERIFY(control<QLabel>(&screen, "Label1")->font().italic());
    // At 96 dots to the inch, 14.25 * 96 / 72 = 19 pixels.
    QCOMPARE(control<QLabel>(&screen, "Label2")->font().pixelSize(), 19);  // 14.25 pt
    const Caption buttons[] = {{"Command1", "Edit", {0, 0, 0, 0}},
                               {"Command2", "Add New", {224, 304, 121, 33}},
                               {"Command3", "Done", {376, 304, 105, 33}},
                               {"Command4", "DONE", {552, 112, 89, 81}}};
    for (const Caption& c : buttons) {
      QCOMPARE(button(&screen, c.name)->text(), QString::fromLatin1(c.text));
      QCOMPARE(button(&screen, c.name)->geometry(), c.place);
    }
    QCOMPARE(navigationBar(&screen)->caption(), QStringLiteral("Machine Table"));
    QCOMPARE(navigationBar(&screen)->geometry(), QRect(232, 336, 257, 41));
    QVERIFY(log_->texts.isEmpty());
  }

  // "Edit" has no size, so only the keyboard reaches it: Tab from Text3, then space.
  void tabFromText3ReachesTheInvisibleEditAndSpaceEntersEditMode() {
    MachineScreen screen;
    QVERIFY(showActive(&screen));
    QStringList order;
    // Each pass notes where the focus is and then presses Tab, so six names are gathered and the
    // sixth Tab lands on the widget checked after the loop. Text4 comes after the buttons, which
    // is why Text3 and not Text4 leads to Edit.
    for (int i = 0; i < 6; ++i) {
      order << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // In browse mode "DONE" is hidden and so left out.
    QCOMPARE(order, QStringList({"Text1", "Text2", "Text3", "Command1", "Command2", "Command3"}));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Text4"));

    box(&screen, "Text3")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button(&screen, "Command1"));
    // Space presses the focused button whatever its size. The screen turns to edit mode on the
    // record it was showing, so Text1 still reads 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(editMode(&screen));
    QCOMPARE(box(&screen, "Text1")->text(), QStringLiteral("1"));
  }

  void theMouseAloneCannotEditAnExistingMachine() {
    MachineScreen screen;
    QVERIFY(showActive(&screen));
    // Command1 has an empty rectangle, so a mouse click has no area to hit and the screen stays in
    // browse mode. The boxes are still locked, and the typed X leaves "Lathe" as it was.
    click(&screen, "Command1");
    QVERIFY(browseMode(&screen));
    type(&screen, "Text2", "X");
    QCOMPARE(box(&screen, "Text2")->text(), QStringLiteral("Lathe"));
  }

  void addNewThenDoneWithNothingTypedAddsNoRecord() {
    {
      MachineScreen screen;
      QVERIFY(showActive(&screen));
      click(&screen, "Command2");
      QVERIFY(editMode(&screen));
      QCOMPARE(box(&screen, "Text1")->text(), QString());
      click(&screen, "Command4");
      QVERIFY(browseMode(&screen));
      // Moving and closing are the two moments when a pending record is stored, so the test goes
      // through both before it counts the rows. A new record with nothing typed must be dropped at
      // each.
      bar(&screen, "first");
      QCOMPARE(box(&screen, "Text1")->text(), QStringLiteral("1"));
      screen.close();
    }
    QCOMPARE(db_->rows("MACHINE").size(), size_t{2});
  }

  // DONE writes nothing: the typed machine stays pending, shown locked, until the screen closes.
  void aMachineTypedAfterAddNewIsStoredWhenTheScreenCloses() {
    MachineScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    type(&screen, "Text1", "3");
    type(&screen, "Text2", "Drill");
    type(&screen, "Text3", "Radial drill");
    type(&screen, "Text4", "2");
    click(&screen, "Command4");
    QVERIFY(browseMode(&screen));
    QCOMPARE(box(&screen, "Text2")->text(), QStringLiteral("Drill"));
    // DONE has locked the boxes, yet the table still holds only the two machines from init.
    QCOMPARE(db_->rows("MACHINE").size(), size_t{2});
    // Command3 closes the screen, and that stores machine 3 at the end of the table.
    click(&screen, "Command3");
    QVERIFY(!screen.isVisible());
    QCOMPARE(db_->columnText("MACHINE", "MACHINE_ID"), (std::vector<QString>{"1", "2", "3"}));
    QCOMPARE(db_->columnText("MACHINE", "MACHINE_DESCRIPTION").back(),
             QStringLiteral("Radial drill"));
    // The screen was given no failure rate for the new machine, so the column stays empty and does
    // not take a default.
    QCOMPARE(db_->columnText("MACHINE", "Failure_rate").back(), QString());
  }

  void movingOnInEditModeStoresTheNewMachineAndShowsTheNextUnlocked() {
    MachineScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    type(&screen, "Text1", "3");
    type(&screen, "Text2", "Drill");
    // The move stores machine 3 first and then shows machine 1. The mode belongs to the screen and
    // not to the record, so the boxes stay unlocked.
    bar(&screen, "first");
    QCOMPARE(db_->columnText("MACHINE", "MACHINE_NAME"),
             (std::vector<QString>{"Lathe", "Mill", "Drill"}));
    QCOMPARE(box(&screen, "Text2")->text(), QStringLiteral("Lathe"));
    QVERIFY(editMode(&screen));

    // Several records in one stay in edit mode: the edit of the first is written on leaving it.
    erase(&screen, "Text2");
    type(&screen, "Text2", "Big lathe");
    // "Big lathe" reaches the table with this move; neither DONE nor closing is needed.
    bar(&screen, "next");
    QCOMPARE(box(&screen, "Text2")->text(), QStringLiteral("Mill"));
    QCOMPARE(db_->columnText("MACHINE", "MACHINE_NAME"),
             (std::vector<QString>{"Big lathe", "Mill", "Drill"}));
  }

  void reopeningStartsInBrowseModeOnTheFirstRecord() {
    {
      MachineScreen screen;
      QVERIFY(showActive(&screen));
      box(&screen, "Text3")->setFocus();
      QTest::keyClick(box(&screen, "Text3"), Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
      // The screen is closed in edit mode and on the last record, so a mode or position carried
      // over to the next screen would show in the checks below.
      bar(&screen, "last");
      screen.close();
    }
    MachineScreen again;
    QVERIFY(showActive(&again));
    QVERIFY(browseMode(&again));
    QCOMPARE(box(&again, "Text1")->text(), QStringLiteral("1"));
  }

  // Without a database file the screen says so once, stays usable and writes nothing anywhere.
  void withoutADatabaseFileTheScreenSaysSoOnce() {
    // The file is removed once init has built it and before the screen opens; the log is then
    // cleared, so the count covers the screen's messages alone.
    QFile::remove(QString::fromStdString(db_->databasePath()));
    log_->texts.clear();
    MachineScreen screen;
    QVERIFY(showActive(&screen));
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY2(log_->texts[0].contains("could not be opened"), qPrintable(log_->texts[0]));
    click(&screen, "Command2");  // no table to add to: told, and the screen stays as it was
    // The second message is the refused Add New; the first was the failure to open.
    QCOMPARE(log_->texts.size(), 2);
    QVERIFY(button(&screen, "Command2")->isVisible());
    screen.close();
    // Neither the refused Add New nor closing may create an empty database in place of the missing
    // one.
    QVERIFY(!QFile::exists(QString::fromStdString(db_->databasePath())));
  }

 private:
  std::unique_ptr<MessageLog> log_;  // every message of a test, instead of a modal box
  std::unique_ptr<PlantDatabase> db_;
};

QTEST_MAIN(CreatemachineTest)
#include "machine_screen_qtest.moc"
