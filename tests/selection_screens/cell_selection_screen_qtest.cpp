// The Cell / Part-Type Selection screen over real database files: its controls as laid out, the
// button sequence, and the run table that "CREATE INPUTS FOR THIS COMBINATION" leaves in FINAL.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "base/paths.h"
#include "forms/messages.h"
#include "forms/navigation_bar.h"
#include "jet/database.h"
#include "plant_run/run_table_generation.h"
#include "record_source/record_source.h"
#include "selection_screens/cell_selection_screen.h"
#include "support/plant_database.h"

namespace {

using jet::Value;

// Works the Cell / Part-Type Selection screen with clicks and keys, then reads FINAL back to see
// what was written. fillPlant supplies the records, Screen opens the window and collects its
// messages, and finalRows returns the run table in a form that compares directly. The buttons
// depend on each other: Command1 lists the parts, Command2 takes the count, Command3 adds one part
// per click, and Command4 writes the run table and hands over. Two further classes cover the
// screen without a database and the writing without a screen.
Value I(int64_t v) { return Value::Int(v); }

// Cells 1 (machines 3, 5, 10), 2 (machines 2, 7) and 3 (none). Parts, by their steps:
//   0: on machine 4, which no cell has
//   1: all steps in cell 1          2: a later step on machine 4
//   3: its second plan on machine 7 4: legal in cell 1, in two separate runs
//   5: legal in cell 1              6: legal in cell 2
//   7: three plans, all in cell 1
// FINAL holds two records of an old run.
void fillPlant(PlantDatabase& db) {
  // Only the first element names std::pair: the type of the list is deduced from it, and the bare
  // braces after it convert to that type.
  for (auto [id, text] : {std::pair{1, "Turning cell"}, {2, "Milling cell"}, {3, "Empty cell"}})
    db.insert("CELL", {{"CELL_ID", I(id)}, {"CELL_DESCRIPTION", Value::Text(text)}});
  for (auto [cell, machine] : {std::pair{1, 3}, {1, 5}, {1, 10}, {2, 2}, {2, 7}})
    db.insert("MACHINE_CELL_XREF", {{"CELL_ID", I(cell)}, {"MACHINE_ID", I(machine)}});
  struct Step {
    int plan, op, machine, time, part;
  };
  // The order of these records matters. Plan 501 stands between 401 and 402, which splits part 4
  // into two runs and makes the screen list it twice. The hundreds of a plan number are the part
  // and the rest is its plan, so 302 is plan 2 of part 3.
  const Step steps[] = {
      {0, 1, 4, 9, 0},     {101, 1, 3, 11, 1}, {101, 2, 5, 12, 1}, {102, 1, 10, 13, 1},
      {201, 1, 3, 21, 2},  {201, 2, 4, 22, 2}, {301, 1, 5, 31, 3}, {302, 1, 7, 32, 3},
      {401, 1, 10, 41, 4}, {501, 1, 3, 51, 5}, {402, 1, 5, 42, 4}, {601, 1, 2, 61, 6},
      {601, 2, 7, 62, 6},  {701, 1, 3, 71, 7}, {702, 1, 5, 72, 7}, {702, 2, 10, 73, 7},
      {799, 1, 3, 74, 7},
  };
  for (const Step& s : steps) {
    db.insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", I(s.plan)},
                                    {"OPERATION_NO", I(s.op)},
                                    {"MACHINE_ID", I(s.machine)},
                                    {"MACHINE_TIME", I(s.time)},
                                    {"PART_ID", I(s.part)}});
  }
  // Plans 901 and 902, cell 9 and part 9 occur nowhere else in the plant, so these rows can't be
  // taken for newly generated ones.
  for (int i = 0; i < 2; ++i) {
    db.insert("FINAL", {{"PROCESS_PLAN_ID", I(901 + i)},
                        {"OPERATION_NO", I(1)},
                        {"MACHINE_ID", I(9)},
                        {"MACHINE_TIME", I(99)},
                        {"CELL_ID", I(9)},
                        {"PART_ID", I(9)}});
  }
}

// FINAL as rows of (PROCESS_PLAN_ID, OPERATION_NO, MACHINE_ID, MACHINE_TIME, CELL_ID, PART_ID).
using Rows = std::vector<std::array<int64_t, 6>>;
// A null is turned into -99999 so that it can't pass for a 0, which is a real part and plan number
// here. Fields beyond the sixth are dropped, and a shorter row is filled up with zeros.
Rows finalRows(const PlantDatabase& db) {
  Rows out;
  for (const auto& row : db.rows("FINAL")) {
    std::array<int64_t, 6> r{};
    for (size_t i = 0; i < 6 && i < row.size(); ++i)
      r[i] = row[i].is_null() ? -99999 : row[i].int_value();
    out.push_back(r);
  }
  return out;
}
// What FINAL must still hold after a refused generation. It repeats the values of the last loop in
// fillPlant, so the two have to change together.
const Rows kOldFinal = {{901, 1, 9, 99, 9, 9}, {902, 1, 9, 99, 9, 9}};

// One opened screen, as the main screen opens it, with its messages captured.
class Screen {
 public:
  // The sink is set before the screen is made, so that messages from its construction and opening
  // are caught too; the test without a database counts one of those.
  Screen() {
    messages::setSink([this](const QString& text) { messages << text; });
    screen = new CellSelectionScreen;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->setRunSimulationOpener([this] { ++runSimulationOpened; });
    screen->show();
  }
  // The screen may have closed itself already, and then the pointer is null. Otherwise close only
  // posts the deletion, so it is delivered here while the sink still works. The sink holds `this`
  // and has to be taken out before this object is gone.
  ~Screen() {
    if (screen) screen->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    messages::setSink({});
  }

  // A missing control ends the whole program through qFatal, so callers can use the result without
  // a check for null.
  template <typename T>
  T* get(const char* name) const {
    T* w = screen->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }
  QPushButton* button(const char* name) const { return get<QPushButton>(name); }
  QString text(const char* box) const { return get<QLineEdit>(box)->text(); }
  // With WA_DeleteOnClose a closed screen is deleted by a posted event, and no event loop is
  // running here to deliver it. Sending it at once means that after a click that closes the
  // screen, `screen` is already null.
  void click(const char* name) {
    QTest::mouseClick(button(name), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The keys go in as a user's would and add to what the box holds, so it is cleared first.
  void type(const char* box, const QString& text) {
    QLineEdit* edit = get<QLineEdit>(box);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  // Types into the editor inside the combo box, so the text need not be one of the listed parts.
  // The tests enter 12 and "Parts List" this way.
  void typePart(const QString& text) {
    QComboBox* combo = get<QComboBox>("Combo1");
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), text);
  }
  QStringList listed() const {
    QStringList out;
    QComboBox* combo = get<QComboBox>("Combo1");
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  // Taking the first bar is enough because the screen has one; opensWithItsLayout checks that.
  void nextCell() {
    QTest::mouseClick(screen->findChildren<NavigationBar*>().first()->nextButton(), Qt::LeftButton);
  }
  // Submits `count`, then chooses each part by typing it into the combo box.
  void combine(const QString& count, const QStringList& parts) {
    // Command2 stays disabled until Command1 has been clicked, and a click on a disabled button
    // does nothing, so tests click Command1 before they call this. With no parts given, only the
    // count is submitted.
    type("Text3", count);
    click("Command2");
    for (const QString& part : parts) {
      typePart(part);
      click("Command3");
    }
  }

  // Turns null by itself when the screen is deleted, which is how a test sees that the screen has
  // gone.
  QPointer<CellSelectionScreen> screen;
  QStringList messages;
  int runSimulationOpened = 0;
};

}  // namespace

class CellselectScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<PlantDatabase> db;

 private slots:
  // QTest calls this before each test function and cleanup after it, so no test sees the rows
  // another one wrote. If the check fails here, the test function is not run.
  void init() {
    db = std::make_unique<PlantDatabase>();
    fillPlant(*db);
    QVERIFY2(db->ok(), db->error().c_str());
  }
  void cleanup() { db.reset(); }

  // Before any click only Command1 is enabled, which is what forces the order of the buttons. The
  // ID and description follow the navigation bar and can't be edited; of the text boxes, the count
  // alone takes input.
  void opensWithItsLayout() {
    Screen s;
    QCOMPARE(s.screen->windowTitle(), QStringLiteral("Cell / Part-Type Selection"));
    const std::pair<const char*, const char*> captions[] = {
        {"Label1", "Please Select  a Cell "},
        {"Label3", "ID:"},
        {"Label4", "Description :"},
        {"Label5", "Enter Number of Part Types"},
        {"Label2", "Parts Allowed With Selected Cell"},
        {"Label6", "List of Parts Types Selected"},
    };
    for (auto [name, caption] : captions)
      QCOMPARE(s.get<QLabel>(name)->text(), QString::fromLatin1(caption));
    const std::tuple<const char*, const char*, bool> buttons[] = {
        {"Command1", "SELECT  CELL", true},
        {"Command2", "Submit", false},
        {"Command3", "Select Part Type", false},
        {"Command5", "CLEAR", false},
        {"Command4", "CREATE INPUTS FOR THIS COMBINATION", false},
    };
    for (auto [name, caption, enabled] : buttons) {
      QCOMPARE(s.button(name)->text(), QString::fromLatin1(caption));
      QCOMPARE(s.button(name)->isEnabled(), enabled);
    }
    QCOMPARE(s.text("Text1"), QStringLiteral("1"));
    QCOMPARE(s.text("Text2"), QStringLiteral("Turning cell"));
    QVERIFY(!s.get<QLineEdit>("Text1")->isEnabled());
    QVERIFY(!s.get<QLineEdit>("Text2")->isEnabled());
    QVERIFY(!s.get<QLineEdit>("Text4")->isEnabled());
    QVERIFY(s.get<QLineEdit>("Text3")->isEnabled());
    QVERIFY(s.text("Text3").isEmpty() && s.text("Text4").isEmpty());
    QCOMPARE(s.get<QComboBox>("Combo1")->currentText(), QStringLiteral("Parts List"));
    QVERIFY(s.get<QComboBox>("Combo1")->isEditable());
    // One bar, for Cell; the other three sources are hidden.
    const auto bars = s.screen->findChildren<NavigationBar*>();
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars[0]->caption(), QStringLiteral("Cell"));
    // The hidden sources have to be open as well. `source` is tested first so that a missing one
    // is reported by name and not dereferenced.
    for (const char* name : {"Cell", "processplanstep", "cellxmachine", "final"}) {
      RecordSource* source = s.screen->findChild<RecordSource*>(QString::fromLatin1(name));
      QVERIFY2(source && source->isOpen(), name);
    }
    s.nextCell();
    QCOMPARE(s.text("Text1"), QStringLiteral("2"));
    QCOMPARE(s.text("Text2"), QStringLiteral("Milling cell"));
    QVERIFY(s.messages.isEmpty());
  }

  // A part is legal when the steps of all its plans are on machines of the cell. In cell 1
  // (machines 3, 5, 10) part 2 falls out by the second step of plan 201 on machine 4, and part 3
  // by plan 302 on machine 7, though plan 301 alone would pass. The list follows the order of the
  // step records and is not sorted.
  void selectCellListsTheLegalPartsOfTheShownCell() {
    Screen s;
    s.click("Command1");
    // Part 4 stands in two separate runs and is listed twice.
    QCOMPARE(s.listed(), (QStringList{"1", "4", "5", "4", "7"}));
    QCOMPARE(s.get<QComboBox>("Combo1")->currentText(), QStringLiteral("Parts List"));
    QVERIFY(s.button("Command2")->isEnabled());
    QVERIFY(!s.button("Command3")->isEnabled());
    s.nextCell();
    s.click("Command1");
    QCOMPARE(s.listed(), QStringList{"6"});
    s.nextCell();
    s.click("Command1");  // a cell without machines
    QVERIFY(s.listed().isEmpty());
    // Against an empty list even a count of 1 is too high, so this cell can't get past Command2.
    s.type("Text3", "1");
    s.click("Command2");
    QCOMPARE(s.messages, QStringList{"Not Enough Legal Parts to Run Simulation"});
    QVERIFY(s.text("Text3").isEmpty());
    QVERIFY(!s.button("Command3")->isEnabled());
  }

  // Cell 1 lists five entries, so 6 is refused and 5 passes. The refusals here are an empty box, a
  // count too high and a text that is no number; each brings one message, and afterwards the later
  // buttons are still disabled.
  void submitChecksTheCountAgainstTheList() {
    Screen s;
    s.click("Command1");
    s.click("Command2");
    s.type("Text3", "6");
    s.click("Command2");
    s.type("Text3", "abc");
    s.click("Command2");
    QCOMPARE(s.messages,
             (QStringList{"PLEASE ENTER A VALID NUMBER", "Not Enough Legal Parts to Run Simulation",
                          "PLEASE ENTER A VALID NUMBER"}));
    QVERIFY(s.text("Text3").isEmpty());
    QVERIFY(!s.button("Command3")->isEnabled() && !s.button("Command5")->isEnabled());
    s.type("Text3", "5");  // equal to the entries, the duplicate included
    s.click("Command2");
    // Still the three messages from before: an accepted count adds none and stays in the box.
    QCOMPARE(s.messages.size(), 3);
    QCOMPARE(s.text("Text3"), QStringLiteral("5"));
    QVERIFY(s.button("Command3")->isEnabled() && s.button("Command5")->isEnabled());
  }

  // A count of 3 asks for three accepted choices. The refused text "Parts List" uses none of them
  // up, and the same part may be chosen twice. The third accepted choice enables Command4 and
  // disables Command3, so no fourth can follow.
  void selectPartTypeBuildsTheCombination() {
    Screen s;
    s.click("Command1");
    s.combine("3", {});
    s.typePart("Parts List");
    s.click("Command3");
    QCOMPARE(s.messages.size(), 1);
    QVERIFY(s.messages[0].contains("is not a part number"));
    QVERIFY(s.text("Text4").isEmpty());
    s.get<QComboBox>("Combo1")->setCurrentIndex(4);  // picked from the list: 7
    s.click("Command3");
    s.typePart("4");
    s.click("Command3");
    QVERIFY(!s.button("Command4")->isEnabled());
    s.typePart("7");
    s.click("Command3");
    QCOMPARE(s.text("Text4"), QStringLiteral("7,4,7"));
    QVERIFY(s.button("Command4")->isEnabled());
    QVERIFY(!s.button("Command3")->isEnabled());
  }

  // The place of a part in the combination becomes the hundreds of the new plan number, and the
  // old plan number stays below it. Part 7 is first and third, so its plan 799 is written as 199
  // and again as 399; part 4 is second, so 401 becomes 201. Machine and time are copied unchanged,
  // and PART_ID keeps the real part, which the new number no longer shows.
  void createInputsWritesTheRunTableAndHandsOver() {
    Screen s;
    s.click("Command1");
    s.combine("3", {"7", "4", "7"});
    s.click("Command4");
    QVERIFY(s.messages.isEmpty());
    QCOMPARE(s.runSimulationOpened, 1);
    QVERIFY(!s.screen);  // closed and gone
    const Rows expected = {
        {101, 1, 3, 71, 1, 7}, {102, 1, 5, 72, 1, 7},  {102, 2, 10, 73, 1, 7},
        {199, 1, 3, 74, 1, 7}, {201, 1, 10, 41, 1, 4}, {202, 1, 5, 42, 1, 4},
        {301, 1, 3, 71, 1, 7}, {302, 1, 5, 72, 1, 7},  {302, 2, 10, 73, 1, 7},
        {399, 1, 3, 74, 1, 7},
    };
    QCOMPARE(finalRows(*db), expected);
  }

  // Command3 takes a number that is not in the list, so a combination can be complete and still
  // have no steps. The two rows of the old run must go even then, and the next screen is opened
  // all the same.
  void createInputsEmptiesTheRunTableEvenWhenNothingIsCopied() {
    Screen s;
    s.click("Command1");
    s.combine("1", {"12"});  // typed, not listed, no steps
    s.click("Command4");
    QCOMPARE(s.runSimulationOpened, 1);
    QVERIFY(finalRows(*db).empty());
  }

  // CLEAR sets the chosen parts to 0 but leaves the text and Command4 as they are. Both places
  // then stand for part 0, whose single step has plan 0, and it is copied as plans 100 and 200.
  // Its machine 4 belongs to no cell: the copying goes by part and does not ask whether the part
  // is legal in the cell.
  void clearAfterTheCombinationCopiesPartZero() {
    Screen s;
    s.click("Command1");
    s.combine("2", {"1", "5"});
    s.click("Command5");
    QVERIFY(s.button("Command4")->isEnabled());
    QCOMPARE(s.text("Text4"), QStringLiteral("1,5"));
    s.click("Command4");
    QCOMPARE(finalRows(*db), (Rows{{100, 1, 4, 9, 1, 0}, {200, 1, 4, 9, 1, 0}}));
  }

  // CLEAR zeroes the first choice but does not go back to the first place, so part 1 becomes the
  // second choice. Place one yields plan 100 from part 0, and place two yields 201 and 202 from
  // plans 101 and 102. Text4 keeps the 5, although the rows written are those of part 0.
  void clearDuringTheCombinationLeavesZerosBeforeTheNextChoice() {
    Screen s;
    s.click("Command1");
    s.combine("2", {"5"});
    s.click("Command5");
    s.typePart("1");
    s.click("Command3");
    QCOMPARE(s.text("Text4"), QStringLiteral("5,1"));
    s.click("Command4");
    QCOMPARE(finalRows(*db), (Rows{{100, 1, 4, 9, 1, 0},
                                   {201, 1, 3, 11, 1, 1},
                                   {201, 2, 5, 12, 1, 1},
                                   {202, 1, 10, 13, 1, 1}}));
  }

  // Command1 refills the list for the new cell but touches neither the count nor the choices
  // already made. A combination can therefore hold parts from two lists: 5 from cell 1, then 6
  // from cell 2.
  void selectCellAfterSubmitKeepsTheCombination() {
    Screen s;
    s.click("Command1");
    s.combine("2", {"5"});
    s.nextCell();
    s.click("Command1");
    QCOMPARE(s.listed(), QStringList{"6"});
    QCOMPARE(s.text("Text3"), QStringLiteral("2"));
    QCOMPARE(s.text("Text4"), QStringLiteral("5"));
    QVERIFY(s.button("Command3")->isEnabled());
    s.typePart("6");
    s.click("Command3");
    QCOMPARE(s.text("Text4"), QStringLiteral("5,6"));
    QVERIFY(s.button("Command4")->isEnabled());
  }

  // Part 5 is chosen from the list of cell 1, but the bar stands on cell 2 when Command4 is
  // clicked, so the row gets CELL_ID 2. Its plan 501 becomes 101 as the first choice.
  void cellIdIsTheCellShownAtTheClick() {
    Screen s;
    s.click("Command1");
    s.combine("1", {"5"});
    s.nextCell();
    s.click("Command4");
    QCOMPARE(finalRows(*db), (Rows{{101, 1, 3, 51, 2, 5}}));
  }

  // A count of 0 is accepted, but no number of choices ever equals it, so Command4 stays disabled
  // and Command3 goes on taking parts. That makes the limit of ten reachable: the eleventh choice
  // brings a message and leaves the text as it was.
  void countOfZeroNeverCompletesAndTheEleventhChoiceIsRefused() {
    Screen s;
    s.click("Command1");
    s.combine("0", {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"});
    QVERIFY(s.messages.isEmpty());
    QVERIFY(!s.button("Command4")->isEnabled());
    s.typePart("4");
    s.click("Command3");
    QCOMPARE(s.messages.size(), 1);
    QVERIFY(s.messages[0].contains("at most 10 part types"));
    QCOMPARE(s.text("Text4"), QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
  }

  // Cell 2 already has machines 2 and 7, and the loop adds eleven records that name both again.
  // The message says 13, so records are counted and not different machines. The list of cell 1
  // from the first click stays in place.
  void cellWithMoreThanTenMachinesChangesNothing() {
    for (int m = 1; m <= 11; ++m)
      db->insert("MACHINE_CELL_XREF", {{"CELL_ID", I(2)}, {"MACHINE_ID", I(m)}});
    QVERIFY(db->ok());
    Screen s;
    s.click("Command1");
    s.nextCell();
    s.click("Command1");
    QCOMPARE(s.messages.size(), 1);
    QVERIFY(s.messages[0].contains("Cell 2 has 13 machines"));
    QCOMPARE(s.listed(), (QStringList{"1", "4", "5", "4", "7"}));
  }

  // The added step belongs to part 5 but has no PROCESS_PLAN_ID, so no new plan number can be
  // formed for it. The sound step of plan 501 is not copied alone: the generation is refused as a
  // whole, the old rows remain, and the screen stays open without handing over.
  void aStepWithoutPlanNumberLeavesTheRunTableAlone() {
    db->insert(
        "PROCESS_PLAN_STEP",
        {{"OPERATION_NO", I(2)}, {"MACHINE_ID", I(3)}, {"MACHINE_TIME", I(5)}, {"PART_ID", I(5)}});
    QVERIFY(db->ok());
    Screen s;
    s.click("Command1");
    s.combine("1", {"5"});
    s.click("Command4");
    QCOMPARE(s.messages.size(), 1);
    QVERIFY(s.messages[0].contains("FINAL was not changed"));
    QVERIFY(s.screen && s.screen->isVisible());
    QCOMPARE(s.runSimulationOpened, 0);
    QCOMPARE(finalRows(*db), kOldFinal);
  }
};

// Without a database file the screen opens, says so once, and refuses to work out parts.
class CellselectWithoutDatabaseTest : public QObject {
  Q_OBJECT

 private slots:
  // The drive root points to a new, empty folder, so there is no database file to find. The first
  // message comes from opening the screen and the second from Command1, which lists nothing and
  // leaves Command2 disabled.
  void opensAndRefusesWithAClearMessage() {
    QTemporaryDir drive;
    paths::setDriveRoot(drive.path());
    {
      Screen s;
      QCOMPARE(s.messages.size(), 1);
      QVERIFY2(s.messages[0].contains("could not be opened"), qPrintable(s.messages[0]));
      s.click("Command1");
      QCOMPARE(s.messages.size(), 2);
      QVERIFY2(s.messages[1].contains("could not be worked out"), qPrintable(s.messages[1]));
      QVERIFY(s.listed().isEmpty());
      QVERIFY(!s.button("Command2")->isEnabled());
    }
    // Done after the inner block, so that the screen is destroyed before the root changes. The
    // temporary folder is removed at the end of this function, and the root must not go on naming
    // it.
    paths::setDriveRoot(QString());
  }
};

// The generation over empty tables and a record refused by the database, driven without the
// screen.
class CellselectRunTableWriteTest : public QObject {
  Q_OBJECT

  QStringList shown;

 private slots:
  void init() {
    shown.clear();
    messages::setSink([this](const QString& text) { shown << text; });
  }
  // These tests look for a refusal in the returned Outcome, so any message shown is a failure,
  // reported here with its text. The sink is removed first because a failing QVERIFY2 returns at
  // once.
  void cleanup() {
    messages::setSink({});
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
  }

  // With no steps to copy, generate succeeds with 0 and still removes the record that FINAL held
  // before.
  void emptyStepsTableEmptiesTheRunTable() {
    PlantDatabase db;
    db.insert("FINAL", {{"PROCESS_PLAN_ID", I(101)}});
    QVERIFY2(db.ok(), db.error().c_str());
    RecordSource steps(QStringLiteral("PROCESS_PLAN_STEP"));
    RecordSource final(QStringLiteral("FINAL"));
    QVERIFY(steps.open() && final.open());
    const Outcome<int> g =
        runtable::generate(*steps.cursor(), *final.database(), {1, 2}, QStringLiteral("1"));
    QVERIFY2(g.ok(), qPrintable(g.message()));
    QCOMPARE(*g, 0);
    QVERIFY(db.rows("FINAL").empty());
  }

  // The third of four records is refused after two good ones, so the old rows survive only if
  // deleting and inserting succeed or fail together. The message has to name the field and the
  // row, counted from 1.
  void oneRecordRefusedLeavesThePreviousRunTableWhole() {
    PlantDatabase db;
    fillPlant(db);
    QVERIFY2(db.ok(), db.error().c_str());
    RecordSource final(QStringLiteral("FINAL"));
    QVERIFY(final.open());
    const jet::NamedValues good = {{"PROCESS_PLAN_ID", I(101)}, {"PART_ID", I(1)}};
    // Raw bytes pass the checks made beforehand; the database refuses them for a number.
    const jet::NamedValues refused = {{"PROCESS_PLAN_ID", I(102)},
                                      {"MACHINE_ID", Value::Bytes("\x01\x02")}};
    const Outcome<int> g = runtable::replaceAll(*final.database(), {good, good, refused, good});
    QVERIFY(!g.ok());
    QVERIFY2(g.message().contains("FINAL was not changed") && g.message().contains("MACHINE_ID") &&
                 g.message().contains("row 3"),
             qPrintable(g.message()));
    final.close();
    QCOMPARE(finalRows(db), kOldFinal);
  }
};

// QTEST_MAIN serves one test class, so this program with three has its own main. Each object lives
// in its own block and is gone before the next class starts. qExec returns 0 when its tests
// passed; `|=` keeps an earlier failure while the later classes still run.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int status = 0;
  {
    CellselectScreenTest t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    CellselectRunTableWriteTest t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    CellselectWithoutDatabaseTest t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}

#include "cell_selection_screen_qtest.moc"
