// The road of a typical run, through the real screens over a real database file: the main
// screen opens the selection, a cell and a combination are chosen, CREATE INPUTS rewrites
// FINAL and hands over to the Run Simulation screen, CREATE TEXT FILES writes the input files,
// and RUN SIMULATION starts two stand-in programs that record how they were started.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "app/main_screen.h"
#include "app/screens.h"
#include "base/paths.h"
#include "forms/messages.h"
#include "jet/database.h"
#include "support/plant_database.h"

namespace {

using jet::Value;

QWidget* openWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  return nullptr;
}

template <typename T>
T* control(QWidget* screen, const char* name) {
  T* c = screen->findChild<T*>(QString::fromLatin1(name));
  if (!c) qFatal("%s has no control %s", qPrintable(screen->objectName()), name);
  return c;
}

void click(QWidget* screen, const char* button) {
  QTest::mouseClick(control<QPushButton>(screen, button), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void type(QLineEdit* box, const QString& text) {
  box->clear();
  QTest::keyClicks(box, text);
}

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A stand-in program: writes its arguments, one line, to <name>.args beside itself, by way of
// a temporary file so that a reader never sees half of it.
bool writeStandIn(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(
      "#!/bin/sh\n"
      "out=\"$0.args\"\n"
      "echo \"$*\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
  f.close();
  return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Machines 1 to 3 with failure rates 0.01, 0.02 and 0.05, cell 1 with all three, part 4 with
// one plan of three steps and part 6 with two plans of two steps.
void fillPlant(PlantDatabase& db) {
  const double rates[] = {0.01, 0.02, 0.05};
  for (int m = 1; m <= 3; ++m) {
    db.insert("MACHINE", {{"MACHINE_ID", Value::Int(m)},
                          {"MACHINE_NAME", Value::Text("M")},
                          {"Failure_rate", Value::Double(rates[m - 1])}});
  }
  db.insert("CELL",
            {{"CELL_ID", Value::Int(1)}, {"CELL_DESCRIPTION", Value::Text("Turning cell")}});
  for (int m = 1; m <= 3; ++m)
    db.insert("MACHINE_CELL_XREF", {{"CELL_ID", Value::Int(1)}, {"MACHINE_ID", Value::Int(m)}});
  // Part 4: one plan of three steps. Part 6: two plans of two steps.
  const int steps[][4] = {{401, 1, 1, 5}, {401, 2, 2, 7}, {401, 3, 3, 3}, {601, 1, 1, 5},
                          {601, 2, 3, 7}, {602, 1, 2, 4}, {602, 2, 3, 6}};
  for (const auto& s : steps) {
    db.insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", Value::Int(s[0])},
                                    {"OPERATION_NO", Value::Int(s[1])},
                                    {"MACHINE_ID", Value::Int(s[2])},
                                    {"MACHINE_TIME", Value::Int(s[3])},
                                    {"PART_ID", Value::Int(s[0] / 100)}});
  }
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void aTypicalRunFromTheMainScreenToTheSimulator() {
#ifdef Q_OS_WIN
    QSKIP("the stand-in programs are shell scripts");
#endif
    PlantDatabase db;
    fillPlant(db);
    QVERIFY2(db.ok(), db.error().c_str());

    const QString files = paths::localPath(QString::fromLatin1(paths::kFilesDir));
    QVERIFY(QDir().mkpath(files));
    const QString clear = paths::localPath(QString::fromLatin1(paths::kClearProgram));
    const QString plant = paths::localPath(QString::fromLatin1(paths::kPlantProgram));
    QVERIFY(writeStandIn(clear) && writeStandIn(plant));

    QStringList shown;
    messages::setSink([&](const QString& text) { shown << text; });
    Screens screens;
    auto* main = new MainScreen(screens);
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();

    click(main, "Command1");  // CREATE NEW TEST DATA AND RUN SIMULATION
    QWidget* selection = openWindow("cellselect");
    QVERIFY(selection);
    click(selection, "Command1");  // SELECT  CELL
    auto* combo = control<QComboBox>(selection, "Combo1");
    QCOMPARE(combo->count(), 2);
    type(control<QLineEdit>(selection, "Text3"), QStringLiteral("2"));
    click(selection, "Command2");
    for (int entry : {0, 1}) {
      combo->setCurrentIndex(entry);
      click(selection, "Command3");
    }
    QCOMPARE(control<QLineEdit>(selection, "Text4")->text(), QStringLiteral("4,6"));
    click(selection, "Command4");  // CREATE INPUTS FOR THIS COMBINATION

    QVERIFY(!openWindow("cellselect"));
    QWidget* run = openWindow("Createtextfiles");
    QVERIFY(run);
    QVERIFY(openWindow("mainscreen"));
    click(run, "Command1");  // CREATE TEXT FILES
    type(control<QLineEdit>(run, "Text1"), QStringLiteral("100"));
    click(run, "Command3");  // RUN SIMULATION
    QVERIFY(!openWindow("Createtextfiles"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(plant + ".args") && QFile::exists(clear + ".args"),
                             10000);
    QCOMPARE(contents(clear + ".args"), QByteArray("\n"));
    // The input folder goes to the simulator as the place where it lies on this system.
    QCOMPARE(contents(plant + ".args"), (files + "/ 2 3 100 0.01 0.02 0.05\n").toUtf8());

    const std::pair<const char*, const char*> expected[] = {
        {"partplantstate1.txt", "10,0,11,1,12,2,13,4,99,0\r\n"},
        {"partprocessplan1.txt", "10,11,5,11,12,7,12,13,3,13,99,10\r\n"},
        {"partplantstate2.txt", "10,0,11,1,12,4,13,2,14,4,99,0\r\n"},
        {"partprocessplan2.txt", "10,11,5,11,12,7,12,99,10,10,13,4,13,14,6,14,99,10\r\n"},
    };
    for (auto [name, line] : expected)
      QCOMPARE(contents(files + '/' + QLatin1String(name)), QByteArray(line));
    QVERIFY(!QFile::exists(files + "/partplantstate3.txt"));

    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    messages::setSink({});
  }

  // CREATE INPUTS only brings an open Run Simulation screen to the front; that screen reads
  // FINAL afresh at every action, so the files it writes are those of the new combination.
  void anOpenRunSimulationScreenWritesTheNewRunTable() {
    PlantDatabase db;
    fillPlant(db);
    QVERIFY2(db.ok(), db.error().c_str());
    const QString files = paths::localPath(QString::fromLatin1(paths::kFilesDir));
    QVERIFY(QDir().mkpath(files));

    QStringList shown;
    messages::setSink([&](const QString& text) { shown << text; });
    Screens screens;
    auto* main = new MainScreen(screens);
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();

    click(main, "Command2");  // RUN SIMULATION FOR LAST CELL COMBINATION ...
    QPointer<QWidget> run = openWindow("Createtextfiles");
    QVERIFY(run);
    click(main, "Command1");
    QWidget* selection = openWindow("cellselect");
    QVERIFY(selection);
    click(selection, "Command1");
    type(control<QLineEdit>(selection, "Text3"), QStringLiteral("1"));
    click(selection, "Command2");
    control<QComboBox>(selection, "Combo1")->setCurrentIndex(1);  // part 6
    click(selection, "Command3");
    click(selection, "Command4");
    QVERIFY(!openWindow("cellselect"));
    QCOMPARE(openWindow("Createtextfiles"), run.data());

    click(run, "Command1");
    QCOMPARE(contents(files + "/partplantstate1.txt"),
             QByteArray("10,0,11,1,12,4,13,2,14,4,99,0\r\n"));
    QVERIFY(!QFile::exists(files + "/partplantstate2.txt"));
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));

    main->close();
    if (run) run->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    messages::setSink({});
  }
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_qtest.moc"
