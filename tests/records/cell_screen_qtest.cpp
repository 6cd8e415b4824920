// The cell screen over real database files: the machine picker, CONFIRM and REFRESH.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "record_screen_support.h"
#include "records/cell_screen.h"
#include "support/plant_database.h"

using jet::Value;

namespace {

// One text serves as both name and description, so the picker entry for machine 3 reads "3,Drill"
// whichever of the two a test has in mind.
void addMachine(PlantDatabase& db, int id, const char* description) {
  db.insert("MACHINE", {{"MACHINE_ID", Value::Int(id)},
                        {"MACHINE_NAME", Value::Text(description)},
                        {"MACHINE_DESCRIPTION", Value::Text(description)}});
}

void addCell(PlantDatabase& db, int id, const char* description) {
  db.insert("CELL", {{"CELL_ID", Value::Int(id)}, {"CELL_DESCRIPTION", Value::Text(description)}});
}

// Nothing here asks for the cell to exist, and init relies on that: it assigns machine 3 to cell
// 1, which has no row in CELL.
void assign(PlantDatabase& db, int cell, int machine) {
  db.insert("MACHINE_CELL_XREF",
            {{"CELL_ID", Value::Int(cell)}, {"MACHINE_ID", Value::Int(machine)}});
}

QStringList entries(QWidget* screen) {
  QComboBox* combo = control<QComboBox>(screen, "Combo1");
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

QStringList listed(QWidget* screen) {
  QListWidget* l = control<QListWidget>(screen, "List1");
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

// Chooses the entry of `machine` in Combo1 as the user does, then "Select  ->".
void choose(QWidget* screen, const QString& entry) {
  // A text that is in the list is picked by its index; any other is put in the edit field, as if
  // typed. That second way lets tests offer texts that name no machine, such as "Lathe". Command6
  // then acts on whichever text the box shows.
  QComboBox* combo = control<QComboBox>(screen, "Combo1");
  const int index = combo->findText(entry);
  if (index >= 0) {
    combo->setCurrentIndex(index);
  } else {
    combo->setEditText(entry);
  }
  click(screen, "Command6");
}

// Stored assignments as "cell,machine", in table order.
QStringList assignments(const PlantDatabase& db) {
  // Both columns are read in table order, so the same index in each belongs to the same row.
  const auto cell = db.columnText("MACHINE_CELL_XREF", "CELL_ID");
  const auto machine = db.columnText("MACHINE_CELL_XREF", "MACHINE_ID");
  QStringList out;
  for (size_t i = 0; i < cell.size(); ++i) out << cell[i] + QLatin1Char(',') + machine[i];
  return out;
}

// The two groups of controls must be in opposite states: the picker's four shown and the list's
// three hidden, or the reverse. A half-switched screen therefore fails for either value of
// `shown`, so pickerShown(s, false) asks for more than !pickerShown(s, true).
bool pickerShown(QWidget* s, bool shown) {
  for (const char* name : {"Label5", "Combo1", "Command6", "Text3"}) {
    if (control<QWidget>(s, name)->isVisible() != shown) return false;
  }
  for (const char* name : {"List1", "Command5", "Label4"}) {
    if (control<QWidget>(s, name)->isVisible() == shown) return false;
  }
  return true;
}

}  // namespace

// Each test gets a new database and message log from init. CellScreen is not handed the database,
// so the PlantDatabase has to be in place before a screen is shown. Buttons are pressed by control
// name: Command1 enters edit mode, Command2 starts a new cell, Command4 leaves edit mode, Command6
// adds to the choice, Command7 is CONFIRM and Command5 is REFRESH. Results are read back from the
// stored tables as well as from the screen.
class CreatecellTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The log is made first and dropped last, so it is there for as long as the database is.
    log_ = std::make_unique<MessageLog>();
    db_ = std::make_unique<PlantDatabase>();
    // The cells go in as 4, 2, 5, so table order differs from number order: the screen opens on 4,
    // and "next" leads to 2 and then 5.
    addCell(*db_, 4, "Assembly prep");
    addCell(*db_, 2, "Milling");
    addCell(*db_, 5, "Empty");
    for (auto [id, d] : {std::pair{1, "Lathe"},
                         {2, "Mill"},
                         {3, "Drill"},
                         {4, "Grinder"},
                         {5, "Saw"},
                         {10, "Deburr"},
                         {12, "Hone"}}) {
      addMachine(*db_, id, d);
    }
    // These three assignments come first in the table, so assignments(*db_).mid(3) in the tests
    // below is just what the screen added. Cell 5 gets none, which gives REFRESH an empty result
    // to show.
    assign(*db_, 2, 2);
    assign(*db_, 1, 3);
    assign(*db_, 2, 10);
    QVERIFY2(db_->ok(), db_->error().c_str());
  }
  void cleanup() {
    db_.reset();
    log_.reset();
  }

  void opensInBrowseModeWithConfirmDisabled() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Form3"));
    QCOMPARE(box(&screen, "Text1")->text(), QStringLiteral("4"));
    QVERIFY(pickerShown(&screen, false));
    QVERIFY(button(&screen, "Command7")->isVisible());
    QVERIFY(!button(&screen, "Command7")->isEnabled());
    QCOMPARE(button(&screen, "Command6")->text(), QStringLiteral("Select  ->"));
    QCOMPARE(control<QComboBox>(&screen, "Combo1")->currentText(), QStringLiteral("Machine List"));
    QCOMPARE(navigationBar(&screen)->caption(), QStringLiteral("Cell"));
    // At 96 dots to the inch, 9.75 * 96 / 72 = 13 pixels.
    QCOMPARE(control<QLabel>(&screen, "Label4")->font().pixelSize(), 13);  // 9.75 pt
    QCOMPARE(control<QListWidget>(&screen, "List1")->font().family(), QStringLiteral("Arial"));
    // CONFIRM is visible but disabled, so the click must neither write a row nor raise a message.
    click(&screen, "Command7");
    QCOMPARE(assignments(*db_).size(), 3);
    QVERIFY(log_->texts.isEmpty());
  }

  void editFillsTheMachineListOnceInTableOrder() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    const QStringList all = {"1,Lathe", "2,Mill",    "3,Drill", "4,Grinder",
                             "5,Saw",   "10,Deburr", "12,Hone"};
    click(&screen, "Command1");
    QVERIFY(pickerShown(&screen, true));
    QCOMPARE(entries(&screen), all);
    QCOMPARE(control<QComboBox>(&screen, "Combo1")->currentText(), QStringLiteral("Machine List"));
    // A machine is chosen before edit mode is left, so that the checks at the end can tell a
    // choice that was reset from one that was never made.
    choose(&screen, "3,Drill");
    click(&screen, "Command4");
    QVERIFY(pickerShown(&screen, false));
    click(&screen, "Command1");
    // Entering edit mode again must leave seven entries; filling the list a second time would give
    // fourteen.
    QCOMPARE(entries(&screen), all);
    // The choice begins anew, and Text3 shows it so: nothing chosen yet.
    QCOMPARE(box(&screen, "Text3")->text(), QString());
    QCOMPARE(screen.chosenMachines().count(), 0);
  }

  void confirmWritesTheChosenMachinesInTheOrderChosen() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command1");
    // 3, 5, 2 is neither number order nor table order, so the rows at the end can only match if
    // the order of choosing is kept.
    choose(&screen, "3,Drill");
    // The first accepted choice is what enables CONFIRM.
    QVERIFY(button(&screen, "Command7")->isEnabled());
    choose(&screen, "5,Saw");
    choose(&screen, "2,Mill");
    QCOMPARE(box(&screen, "Text3")->text(), QStringLiteral("3,5,2"));
    click(&screen, "Command7");
    QCOMPARE(assignments(*db_).mid(3), QStringList({"4,3", "4,5", "4,2"}));
  }

  // Machines 10 and up are chosen as themselves, read from the number before the comma.
  void machinesWithTwoDigitNumbersAreChosenWhole() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command1");
    choose(&screen, "10,Deburr");
    choose(&screen, "12,Hone");
    QCOMPARE(box(&screen, "Text3")->text(), QStringLiteral("10,12"));
    click(&screen, "Command7");
    QCOMPARE(assignments(*db_).mid(3), QStringList({"4,10", "4,12"}));
  }

  void aTextThatNamesNoMachineChoosesNothing() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command1");
    // These are the text the box shows before a choice, a description without its number, and
    // nothing at all. Each gets one message of its own, and CONFIRM stays disabled because nothing
    // was chosen.
    for (const char* text : {"Machine List", "Lathe", ""}) {
      choose(&screen, QString::fromLatin1(text));
    }
    QCOMPARE(log_->texts.size(), 3);
    QVERIFY(log_->texts[0].contains("\"Machine List\""));
    QCOMPARE(box(&screen, "Text3")->text(), QString());
    QVERIFY(!button(&screen, "Command7")->isEnabled());
  }

  void tenMachinesAreWrittenAndAnEleventhIsRefused() {
    // The database from init is released before another is made, so the screen has only `big` to
    // open. cleanup then resets an already empty pointer, which does nothing.
    db_.reset();
    PlantDatabase big;
    addCell(big, 7, "Big");
    for (int m = 1; m <= 11; ++m) addMachine(big, m, "M");
    QVERIFY2(big.ok(), big.error().c_str());
    CellScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command1");
    // The first ten choices pass silently; the eleventh gives the single message and does not
    // reach Text3.
    for (int m = 1; m <= 11; ++m) choose(&screen, QString::number(m) + ",M");
    QCOMPARE(log_->texts.size(), 1);
    QCOMPARE(box(&screen, "Text3")->text(), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    click(&screen, "Command7");
    QCOMPARE(big.columnText("MACHINE_CELL_XREF", "MACHINE_ID").size(), size_t{10});
    QCOMPARE(big.columnText("MACHINE_CELL_XREF", "MACHINE_ID").back(), QStringLiteral("10"));

    // Ten it has: an eleventh in a later edit mode would be more than a cell can have.
    click(&screen, "Command4");
    click(&screen, "Command1");
    // Entering edit mode began a new choice, so 11 is accepted here as its first machine. The
    // limit is met only at CONFIRM, which counts the stored ones too: 10 + 1 = 11.
    choose(&screen, "11,M");
    // Cleared after choosing, so that the one message counted below comes from CONFIRM.
    log_->texts.clear();
    click(&screen, "Command7");
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY2(log_->texts[0].contains("make 11"), qPrintable(log_->texts[0]));
    QCOMPARE(big.columnText("MACHINE_CELL_XREF", "MACHINE_ID").size(), size_t{10});
  }

  // A new cell's machines carry its typed ID; the cell itself is stored when Data1 leaves it.
  void addNewThenConfirmUsesTheTypedCellId() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    QCOMPARE(box(&screen, "Text1")->text(), QString());
    QVERIFY(pickerShown(&screen, true));
    type(&screen, "Text1", "6");
    choose(&screen, "1,Lathe");
    choose(&screen, "4,Grinder");
    click(&screen, "Command7");
    QCOMPARE(assignments(*db_).mid(3), QStringList({"6,1", "6,4"}));
    // Still the three cells from init: the assignments to cell 6 are stored before cell 6 has a
    // row of its own.
    QCOMPARE(db_->columnText("CELL", "CELL_ID").size(), size_t{3});
    screen.close();
    QCOMPARE(db_->columnText("CELL", "CELL_ID").back(), QStringLiteral("6"));
  }

  // Each machine-cell pair is stored once: a second CONFIRM adds nothing and says so, while
  // CONFIRM on another cell assigns the chosen machines to that cell.
  void aMachineIsAssignedToACellOnce() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command1");
    choose(&screen, "3,Drill");
    choose(&screen, "5,Saw");
    click(&screen, "Command7");
    QVERIFY(log_->texts.isEmpty());
    // CONFIRM does not empty the choice, so this click offers 3 and 5 to cell 4 again. Both are
    // stored already, so both are named in the message and no row is added.
    click(&screen, "Command7");
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY2(log_->texts[0].contains("3 and 5"), qPrintable(log_->texts[0]));
    QCOMPARE(assignments(*db_).mid(3), QStringList({"4,3", "4,5"}));

    bar(&screen, "next");  // cell 2 has machine 2 and 10 already
    QCOMPARE(box(&screen, "Text1")->text(), QStringLiteral("2"));
    // The choice also outlives the move to another cell, so it is now 3, 5 and 10. Cell 2 has 10
    // already: 3 and 5 are written for it, and only 10 is reported.
    choose(&screen, "10,Deburr");  // "Select  ->" again would say 3 and 5 are chosen
    click(&screen, "Command7");
    QCOMPARE(assignments(*db_).mid(3), QStringList({"4,3", "4,5", "2,3", "2,5"}));
    QCOMPARE(log_->texts.size(), 2);
    QVERIFY2(log_->texts[1].contains("10"), qPrintable(log_->texts[1]));
  }

  void aCellIdTheDatabaseCannotTakeWritesNothing() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    click(&screen, "Command2");
    // CELL_ID is an integer column, so "six" cannot be stored. CONFIRM quotes the text in its
    // message and writes no assignment.
    type(&screen, "Text1", "six");
    choose(&screen, "1,Lathe");
    click(&screen, "Command7");
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY2(log_->texts[0].contains("\"six\""), qPrintable(log_->texts[0]));
    // An empty ID is refused as well, with a second message, and the table keeps its three rows.
    erase(&screen, "Text1");
    click(&screen, "Command7");
    QCOMPARE(log_->texts.size(), 2);
    QCOMPARE(assignments(*db_).size(), 3);
  }

  void refreshListsTheMachinesOfTheCellShownComparedAsText() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    bar(&screen, "next");
    click(&screen, "Command5");
    QCOMPARE(listed(&screen), QStringList({"2", "10"}));
    bar(&screen, "next");  // moving does not refresh
    QCOMPARE(listed(&screen), QStringList({"2", "10"}));
    // Cell 5 has no machines, so REFRESH must clear what was listed for cell 2.
    click(&screen, "Command5");
    QCOMPARE(listed(&screen), QStringList());

    click(&screen, "Command2");
    // Cell 2 has two machines, but the ID is compared as text and "02" is not "2", so none are
    // listed.
    type(&screen, "Text1", "02");
    // Edit mode hides Command5, so it has to be left before REFRESH can be clicked.
    click(&screen, "Command4");
    click(&screen, "Command5");
    QCOMPARE(listed(&screen), QStringList());
  }

  void aClickInTheMachineListChangesNoRecord() {
    CellScreen screen;
    QVERIFY(showActive(&screen));
    bar(&screen, "next");
    click(&screen, "Command5");
    QListWidget* list = control<QListWidget>(&screen, "List1");
    const QRect second = list->visualItemRect(list->item(1));
    // A list view takes its mouse events through its viewport, and visualItemRect gives viewport
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // Closing stores a pending change, so the tables are compared only after it.
    screen.close();
    QCOMPARE(assignments(*db_), QStringList({"2,2", "1,3", "2,10"}));
    QCOMPARE(db_->columnText("CELL", "CELL_ID"), (std::vector<QString>{"4", "2", "5"}));
  }

  // Without a database file the screen says so once, stays usable and writes nothing anywhere.
  void withoutADatabaseFileTheScreenSaysSoOnce() {
    // The file goes after init has built it and before the screen opens, so the screen meets a
    // missing database from the start.
    QFile::remove(QString::fromStdString(db_->databasePath()));
    log_->texts.clear();
    CellScreen screen;
    QVERIFY(showActive(&screen));
    QCOMPARE(log_->texts.size(), 1);
    QVERIFY2(log_->texts[0].contains("could not be opened"), qPrintable(log_->texts[0]));
    // The clicks run through editing, choosing, CONFIRM, REFRESH and adding with no table behind
    // them. None may crash or create the file, which the last check looks for after closing.
    click(&screen, "Command1");
    click(&screen, "Command6");
    click(&screen, "Command7");
    click(&screen, "Command4");
    click(&screen, "Command5");
    click(&screen, "Command2");
    click(&screen, "Command4");
    screen.close();
    QVERIFY(!QFile::exists(QString::fromStdString(db_->databasePath())));
  }

 private:
  std::unique_ptr<MessageLog> log_;  // every message of a test, instead of a modal box
  std::unique_ptr<PlantDatabase> db_;
};

QTEST_MAIN(CreatecellTest)
#include "cell_screen_qtest.moc"
