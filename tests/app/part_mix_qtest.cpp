// The part-mix experiment from the selection screen, through the real screens over a real
// database file: SELECT  CELL, COMPARE PART MIXES..., Run, Use this mix, CREATE INPUTS FOR THIS
// COMBINATION. The run table it leaves is the one the same choices by hand leave, and the
// experiment itself changes nothing in the database.
#include <QApplication>
#include <cstdio>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/screens.h"
#include "experiment/experiment_program.h"
#include "experiment/window/part_mix_window.h"
#include "forms/messages.h"
#include "selection_screens/cell_selection_screen.h"
#include "support/plant_database.h"

namespace {

using jet::Value;

// A missing control ends the whole test program through qFatal, with the screen and the control
// named, so callers use the result without a null check. findChild matches the type as well as the
// name, so a control of the right name but another class counts as missing too.
template <typename T>
T* control(QWidget* screen, const char* name) {
  T* c = screen->findChild<T*>(QString::fromLatin1(name));
  if (!c) qFatal("%s has no control %s", qPrintable(screen->objectName()), name);
  return c;
}

// An object handed to deleteLater goes only when its DeferredDelete event is delivered. Sending
// those events here lets the next check see the state after the click, but a pointer to a window
// that the click closed may be dangling once this returns.
void click(QWidget* screen, const char* button) {
  QTest::mouseClick(control<QPushButton>(screen, button), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns null when no such window is visible. A closed window that still waits for its deletion
// is skipped, so the tests can use the null as proof that the window has gone.
PartMixWindow* partMixWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<PartMixWindow*>(w); window && w->isVisible()) return window;
  }
  return nullptr;
}

// The marker keeps a file that can't be opened apart from an empty one, so comparing two readings
// also notices a journal that appears or disappears.
QByteArray contents(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Cell 1 is machines 1, 2 and 3, which break down; parts 1 to 3 each run on one of them, part 3
// also on machine 1. Cell 2 is machine 4 alone, which no part uses.
void fillPlant(PlantDatabase& db) {
  for (int m = 1; m <= 4; ++m) {
    db.insert("MACHINE", {{"MACHINE_ID", Value::Int(m)},
                          {"MACHINE_NAME", Value::Text("Machine " + std::to_string(m))},
                          {"Failure_rate", Value::Double(0.02)}});
  }
  db.insert("CELL", {{"CELL_ID", Value::Int(1)}, {"CELL_DESCRIPTION", Value::Text("Turning")}});
  db.insert("CELL", {{"CELL_ID", Value::Int(2)}, {"CELL_DESCRIPTION", Value::Text("Spare")}});
  // Only the first pair is spelled out: it fixes the element type for the bare braces after it.
  for (auto [cell, machine] : {std::pair{1, 1}, {1, 2}, {1, 3}, {2, 4}})
    db.insert("MACHINE_CELL_XREF", {{"CELL_ID", Value::Int(cell)}, {"MACHINE_ID", Value::Int(machine)}});
  struct Step {
    int plan, op, machine, time, part;
  };
  // The fields are plan, operation, machine, time and part: Step{301, 2, 1, 2, 3} is the second
  // operation of plan 301, part 3 on machine 1 for 2 units.
  for (const Step& s : {Step{101, 1, 1, 4, 1}, Step{201, 1, 2, 3, 2}, Step{301, 1, 3, 5, 3},
                        Step{301, 2, 1, 2, 3}}) {
    // Part 3 has two steps but may get only one PART row, so the row goes in with operation 1.
    // This holds while each part has a single plan.
    if (s.op == 1)
      db.insert("PART", {{"PART_ID", Value::Int(s.part)},
                         {"PART_DESCRIPTION", Value::Text("Part " + std::to_string(s.part))}});
    db.insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", Value::Int(s.plan)},
                                    {"OPERATION_NO", Value::Int(s.op)},
                                    {"MACHINE_ID", Value::Int(s.machine)},
                                    {"MACHINE_TIME", Value::Int(s.time)},
                                    {"PART_ID", Value::Int(s.part)}});
  }
}

}  // namespace

// Qt Test runs init, one test slot and cleanup in turn, on one object for all tests. Each test
// fills its own database and opens its own screens, so only the message list and the sink are
// shared.
class PartMixTest : public QObject {
  Q_OBJECT

  QStringList messages;

 private slots:
  void init() {
    messages.clear();
    // The sink captures this object, so cleanup has to take it out again. The collected texts let
    // a test demand that no message came up.
    messages::setSink([this](const QString& text) { messages << text; });
  }
  void cleanup() {
    // A failed QVERIFY leaves the test at once, perhaps with windows still open. They are closed
    // here, or partMixWindow() in the next test could find an old one. The sink stays in place
    // until they are gone, so a message raised while closing still lands in the list.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    messages::setSink({});
  }

  void theButtonStandsInFreeSpaceAndWaitsForTheLegalParts() {
    PlantDatabase db;
    fillPlant(db);
    QVERIFY2(db.ok(), db.error().c_str());
    Screens screens;
    CellSelectionScreen* screen = screens.openCellSelection();
    QPushButton* compare = control<QPushButton>(screen, "ComparePartMixes");
    QCOMPARE(compare->text(), QStringLiteral("COMPARE PART MIXES..."));
    QVERIFY(compare->isVisible());
    QVERIFY(!compare->isEnabled());
    // geometry() is relative to the parent, so only visible direct children of the screen can be
    // compared with the button; rectangles of deeper widgets are in other coordinates.
    for (QWidget* other : screen->findChildren<QWidget*>()) {
      if (other == compare || other->parentWidget() != screen || !other->isVisible()) continue;
      QVERIFY2(!other->geometry().intersects(compare->geometry()),
               qPrintable(other->objectName()));
    }
    // Last in the focus order: every other control keeps its neighbours.
    QCOMPARE(control<QPushButton>(screen, "Command4")->nextInFocusChain(), compare);
    // No cell is picked first, so the click acts on the one the screen starts with, which the
    // window in the next test shows to be cell 1.
    click(screen, "Command1");
    QVERIFY(compare->isEnabled());
    click(screen, "Command1");  // a second look at the same cell keeps it so
    QVERIFY(compare->isEnabled());
  }

  void aMixChosenInTheExperimentWritesWhatTheSameChoiceByHandWrites() {
    PlantDatabase db;
    fillPlant(db);
    QVERIFY2(db.ok(), db.error().c_str());
    Screens screens;
    CellSelectionScreen* screen = screens.openCellSelection();
    click(screen, "Command1");
    control<QLineEdit>(screen, "Text3")->setText(QStringLiteral("2"));
    // Both readings are taken just before the window opens, so whatever the experiment does lies
    // between them and the comparison after the run.
    const QByteArray before = contents(db.databasePath());
    const QByteArray journal = contents(db.databasePath() + "-journal");
    click(screen, "ComparePartMixes");
    PartMixWindow* window = partMixWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Part Mix Experiment"));
    QCOMPARE(control<QLabel>(window, "cell")->text(), QStringLiteral("Cell 1: Turning"));
    QCOMPARE(control<QLabel>(window, "machines")->text(),
             QStringLiteral("Machines: Machine 1 (machine 1), Machine 2 (machine 2), Machine 3 "
                            "(machine 3)"));
    QCOMPARE(control<QLabel>(window, "legalParts")->text(),
             QStringLiteral("Legal parts: 1 Part 1, 2 Part 2, 3 Part 3"));
    QCOMPARE(control<QSpinBox>(window, "fewestTypes")->value(), 2);  // the typed count
    QCOMPARE(control<QSpinBox>(window, "mostTypes")->value(), 2);
    // These two figures have to match the arguments of the command further down, or its means
    // would differ. Neither side is given a seed.
    control<QSpinBox>(window, "replications")->setValue(4);
    control<QLineEdit>(window, "parts")->setText(QStringLiteral("200"));
    click(window, "run");
    // The run goes on while the event loop turns, and results() stays null until it ends. The
    // macro keeps the loop turning, for a minute at most.
    QTRY_VERIFY_WITH_TIMEOUT(window->results() != nullptr, 60000);
    QVERIFY(control<QLabel>(window, "status")->text().startsWith(QStringLiteral("Finished")));
    QCOMPARE(contents(db.databasePath()), before);
    QCOMPARE(contents(db.databasePath() + "-journal"), journal);
    // Two types out of three legal parts give 1-2, 1-3 and 2-3.
    QCOMPARE(control<QTableWidget>(window, "ranking")->rowCount(), 3);
    const experiment::ExperimentResults& results = *window->results();
    // A ranking entry holds an index into scenarios, and the first entry is the best. The parts
    // are copied because the window, which owns the results, goes away with "useMix"; the
    // reference above must not be used after that.
    const std::vector<int> best = results.scenarios[results.ranking.front().scenario].parts;
    QVERIFY(messages.isEmpty());

    // The command with the same arguments ranks the same combinations with the same figures.
    QTemporaryDir out;
    std::FILE* sink = std::tmpfile();
    QCOMPARE(experiment::runExperiment({"--database", db.databasePath(), "--cell", "1", "--types",
                                        "2", "--replications", "4", "--parts", "200", "--out",
                                        out.path().toStdString() + "/out"},
                                       sink, sink),
             0);
    std::fclose(sink);
    QFile csv(out.path() + "/out/experiment.csv");
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().split('\n');
    QCOMPARE(rows.size(), 5);  // the header, three combinations, the end
    for (std::size_t r = 0; r < 3; ++r) {
      // Row 0 is the header, hence the + 1. Field 1 is the name and field 4 the mean throughput,
      // as in "1,1-2,4,0,0.625". The line break belongs to the last field, which isn't read here.
      const QList<QByteArray> fields = rows[static_cast<qsizetype>(r) + 1].split(',');
      const experiment::Summary& shown = results.ranking[r];
      QCOMPARE(fields[1].toStdString(), results.scenarios[shown.scenario].name);
      // QCOMPARE on doubles allows a tiny relative difference, so rounding in the printed figure
      // does no harm.
      QCOMPARE(fields[4].toDouble(), shown.throughput.mean);
    }

    click(window, "useMix");
    QVERIFY(!partMixWindow());
    QStringList chosen;
    for (int p : best) chosen << QString::number(p);
    QCOMPARE(control<QLineEdit>(screen, "Text3")->text(), QString::number(best.size()));
    QCOMPARE(control<QLineEdit>(screen, "Text4")->text(), chosen.join(QLatin1Char(',')));
    QVERIFY(control<QPushButton>(screen, "Command4")->isEnabled());
    click(screen, "Command4");
    // Read now, because the choice by hand below writes the same table again.
    const auto fromExperiment = db.rows("FINAL");
    QVERIFY(!fromExperiment.empty());

    // The same choice by hand, on the same database.
    screen = screens.openCellSelection();
    click(screen, "Command1");
    control<QLineEdit>(screen, "Text3")->setText(QString::number(best.size()));
    // The count is entered before the parts, and the parts follow one by one in the order of the
    // best mix, so that both ways make the same choice.
    click(screen, "Command2");
    for (int p : best) {
      control<QComboBox>(screen, "Combo1")->setEditText(QString::number(p));
      click(screen, "Command3");
    }
    click(screen, "Command4");
    QCOMPARE(db.rows("FINAL"), fromExperiment);
    QVERIFY(messages.isEmpty());
  }

  void aStoppedRunKeepsItsFinishedRunsAndARefusalIsShownInTheWindow() {
    PlantDatabase db;
    fillPlant(db);
    QVERIFY2(db.ok(), db.error().c_str());
    Screens screens;
    CellSelectionScreen* screen = screens.openCellSelection();
    click(screen, "Command1");
    click(screen, "ComparePartMixes");
    PartMixWindow* window = partMixWindow();
    QVERIFY(window);
    control<QLineEdit>(window, "parts")->setText(QStringLiteral("0"));
    click(window, "run");
    // The Run button coming back on marks the end of the attempt. A refusal then stands in the
    // status line and results() is still null.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(window, "run")->isEnabled(), 30000);
    QVERIFY(control<QLabel>(window, "status")->text().startsWith(QStringLiteral("Not run: --parts 0")));
    QVERIFY(!window->results());

    // Two hundred replications of 30000 parts leave plenty to do, so the stop below comes while
    // runs are still open. " of " in the status shows that progress is being counted.
    control<QLineEdit>(window, "parts")->setText(QStringLiteral("30000"));
    control<QSpinBox>(window, "replications")->setValue(200);
    click(window, "run");
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(window, "status")->text().contains(QStringLiteral(" of ")),
                             30000);
    click(window, "stop");
    QTRY_VERIFY_WITH_TIMEOUT(window->results() != nullptr, 60000);
    QVERIFY(!window->results()->complete);
    QVERIFY(control<QLabel>(window, "status")->text().startsWith(QStringLiteral("Stopped: ")));
    QVERIFY(control<QPushButton>(window, "saveReport")->isEnabled());
    QTemporaryDir dir;
    const QString page = dir.path() + QStringLiteral("/report.html");
    QVERIFY(window->saveReport(page));
    QVERIFY(contents(page.toStdString()).contains("stopped before all its runs were done"));

    // Closed while it runs: the runs under way end and the window goes.
    click(window, "run");
    QTRY_VERIFY_WITH_TIMEOUT(window->running(), 30000);
    // The QPointer turns null when the window is deleted, which is how the last check sees it go.
    // The plain pointer dangles from then on.
    QPointer<PartMixWindow> closing(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closing);
  }
};

// QTEST_MAIN supplies a main with a QApplication, which the widgets need. The .moc include has to
// follow because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(PartMixTest)
#include "part_mix_qtest.moc"
