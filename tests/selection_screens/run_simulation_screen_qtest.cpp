// The Run Simulation screen over real database files: clicking "CREATE TEXT FILES",
// "RUN SIMULATION" and "CANCEL" as a user does.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <thread>

#include "base/paths.h"
#include "forms/messages.h"
#include "plant_run/run_table_generation.h"
#include "record_source/record_source.h"
#include "selection_screens/run_simulation_screen.h"
#include "support/plant_database.h"

namespace {

// Works the Run Simulation screen by clicks and checks what it leaves behind: the text files in
// its folder, the arguments given to the programs clear and plant, and the messages shown.
// finalRow and machineRow make the records, install puts a recording script in the place of a
// program, and received waits for what that script wrote down. Several tests install the scripts
// although nothing should start, because a wrong start would then leave a file to find. One test
// runs the built simulator in their place.
jet::NamedValues finalRow(int processPlanId, int machine, int time) {
  return {{"PROCESS_PLAN_ID", jet::Value::Int(processPlanId)},
          {"OPERATION_NO", jet::Value::Int(1)},
          {"MACHINE_ID", jet::Value::Int(machine)},
          {"MACHINE_TIME", jet::Value::Int(time)},
          {"CELL_ID", jet::Value::Int(1)},
          {"PART_ID", jet::Value::Int(7)}};
}

// The rate comes as a Value so that a test can also pass Null, for a machine without one.
jet::NamedValues machineRow(int id, jet::Value failureRate) {
  return {{"MACHINE_ID", jet::Value::Int(id)},
          {"MACHINE_NAME", jet::Value::Text("M")},
          {"Failure_rate", std::move(failureRate)}};
}

// A stand-in for "clear" and "plant": writes its arguments, NUL-separated, beside itself.
constexpr char kRecorder[] =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/$(basename \"$0\")\"\n"
    "{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.part\"\n"
    "mv \"$out.part\" \"$out.ran\"\n";

}  // namespace

class CreatetextfilesTest : public QObject {
  Q_OBJECT

 private:
  QStringList shown_;  // messages shown, in order

  // Asked for on each call and not stored, because the folder behind drive C: can change while the
  // program runs.
  static QString folder() { return paths::localPath(QStringLiteral("c:\\files")); }

  // A file that can't be opened reads as "(missing)", so a failed comparison shows whether the
  // file was absent or just empty.
  static QByteArray read(const QString& name) {
    QFile file(folder() + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }

  // A new file has no execute permission, so it is granted here; without it the screen could not
  // start the script. A failing QVERIFY leaves only this helper, but the test is still marked as
  // failed.
  static void install(const char* name) {
    QDir().mkpath(folder());
    QFile file(folder() + QLatin1Char('/') + QLatin1String(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kRecorder);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // The arguments the stand-in `name` received, once it has run.
  static QStringList received(const char* name) {
    // The programs run on their own after the screen has started them, so this waits up to 20
    // seconds, 1000 times 20 ms. The script writes to a ".part" file and renames it to ".ran" at
    // the end, so a file found here is complete.
    const QString path = folder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".ran");
    for (int i = 0; i < 1000 && !QFile::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("(did not run)")};
    QStringList parts = QString::fromUtf8(file.readAll()).split(QChar(0));
    // A NUL follows each argument, the last one too, so the split leaves one empty piece at the
    // end. Removing it turns a file without arguments into an empty list, while an argument that
    // is itself empty is kept.
    parts.removeLast();
    return parts;
  }

  // Opens the screen as the main screen does.
  static RunSimulationScreen* openScreen() {
    // The screen owns itself and is deleted when it closes. Tests hold it in a QPointer, which
    // then turns null.
    auto* screen = new RunSimulationScreen();
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    return screen;
  }

  // If the button is missing, QVERIFY2 returns before the null pointer is used, but only from this
  // helper: the test function goes on.
  static void click(QWidget* screen, const char* button) {
    auto* b = screen->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
  }

 private slots:
  void init() {
    shown_.clear();
    messages::setSink([this](const QString& text) { shown_ << text; });
  }
  void cleanup() { messages::setSink({}); }

  void opensWithItsControls() {
    PlantDatabase db;
    QVERIFY2(db.ok(), db.error().c_str());
    QPointer<RunSimulationScreen> screen = openScreen();
    QCOMPARE(screen->windowTitle(), QStringLiteral("Run Simulation"));
    QCOMPARE(screen->findChild<QLabel*>("Label2")->text(), QStringLiteral("Run Simulation"));
    QCOMPARE(screen->findChild<QLabel*>("Label1")->text(),
             QStringLiteral("Please enter the number of parts "));
    auto* text1 = screen->findChild<QLineEdit*>("Text1");
    QVERIFY(text1 && text1->text().isEmpty());
    auto* create = screen->findChild<QPushButton*>("Command1");
    auto* run = screen->findChild<QPushButton*>("Command3");
    auto* cancel = screen->findChild<QPushButton*>("Command2");
    QCOMPARE(create->text(), QStringLiteral("CREATE TEXT FILES"));
    QCOMPARE(run->text(), QStringLiteral("RUN SIMULATION"));
    QCOMPARE(cancel->text(), QStringLiteral("CANCEL"));
    // All three buttons are enabled from the start, so nothing enforces an order among them. A run
    // that can't start is refused by a message after the click.
    for (QPushButton* b : {create, run, cancel}) QVERIFY(b->isVisible() && b->isEnabled());
    // One column, top to bottom; "RUN SIMULATION" the largest and bold.
    QVERIFY(create->geometry().bottom() < run->geometry().top());
    QVERIFY(run->geometry().bottom() < cancel->geometry().top());
    // The centres are compared because the buttons differ in width, so their left edges don't line
    // up.
    QCOMPARE(create->geometry().center().x(), run->geometry().center().x());
    QCOMPARE(cancel->geometry().center().x(), run->geometry().center().x());
    QVERIFY(run->width() > create->width() && run->height() > create->height());
    QVERIFY(run->font().bold());
    QVERIFY(run->font().pixelSize() > create->font().pixelSize());
    // The prompt and its box on one row, the box to its right.
    auto* label1 = screen->findChild<QLabel*>("Label1");
    QCOMPARE(label1->geometry().center().y(), text1->geometry().center().y());
    QVERIFY(label1->geometry().right() < text1->geometry().left());

    // Data1 and Data3 must be open as soon as the screen is, and without a message, even though
    // this test puts no record in either table.
    auto* data1 = screen->findChild<RecordSource*>("Data1");
    auto* data3 = screen->findChild<RecordSource*>("Data3");
    QVERIFY(data1 && data3);
    QCOMPARE(data1->table(), QStringLiteral("FINAL"));
    QCOMPARE(data3->table(), QStringLiteral("MACHINE"));
    QVERIFY(data1->isOpen() && data3->isOpen());
    QVERIFY(shown_.isEmpty());
    screen->close();
  }

  void createTextFilesSeesARunTableRewrittenWhileOpen() {
    PlantDatabase db;
    db.insert("FINAL", finalRow(101, 1, 5));
    QVERIFY2(db.ok(), db.error().c_str());
    QPointer<RunSimulationScreen> screen = openScreen();

    // The first press makes the screen read the old run table, so the second one shows whether it
    // reads again. One step on machine 1 taking 5 puts the machine's mask, 1, in the state file
    // and the time, 5, in the plan file.
    click(screen, "Command1");
    QCOMPARE(read("partplantstate1.txt"), QByteArray("10,0,11,1,99,0\r\n"));
    QCOMPARE(read("partprocessplan1.txt"), QByteArray("10,11,5,11,99,10\r\n"));

    // The run table generation rewrites FINAL while the screen stays open, deleting the record
    // Data1 stands on; the next press sees the new run table.
    {
      RecordSource final(QStringLiteral("FINAL"));
      QVERIFY(final.open());
      // Done through a second source on the same table, as another screen would do it. The block
      // destroys that source before the next press.
      const Outcome<int> rewritten = runtable::replaceAll(
          *final.database(), {finalRow(101, 1, 5), finalRow(101, 2, 6), finalRow(302, 10, 9)});
      QVERIFY2(rewritten.ok(), qPrintable(rewritten.message()));
    }
    click(screen, "Command1");
    // The hundreds of the plan number choose the file, so both steps of plan 101 go to number 1.
    // Machines 1 and 2 appear as their masks 1 and 2, and the times 5 and 6 go to the plan file in
    // the same order.
    QCOMPARE(read("partplantstate1.txt"), QByteArray("10,0,11,1,12,2,99,0\r\n"));
    QCOMPARE(read("partprocessplan1.txt"), QByteArray("10,11,5,11,12,6,12,99,10\r\n"));
    // No record has a plan in the two hundreds, but files for 2 are written all the same because 3
    // is in use. They hold no step.
    QCOMPARE(read("partplantstate2.txt"), QByteArray("10,0,99,0\r\n"));
    QCOMPARE(read("partprocessplan2.txt"), QByteArray("\r\n"));
    // Machine 10 is written as its mask: bit 9, which is 512. Plan 302 goes to file 3, with its
    // time of 9 in the plan file.
    QCOMPARE(read("partplantstate3.txt"), QByteArray("10,0,11,512,99,0\r\n"));
    QCOMPARE(read("partprocessplan3.txt"), QByteArray("10,11,9,11,99,10\r\n"));
    QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('\n')));
    QVERIFY(screen->isVisible());
    screen->close();
  }

  // The first record is in order and would fill partplantstate1.txt by itself. That file must be
  // missing too, so the whole run table has to be checked before the first file is written. The
  // message counts records from 1.
  void aBrokenRunTableWritesNothing() {
    PlantDatabase db;
    db.insert("FINAL", finalRow(101, 1, 5));
    db.insert("FINAL", finalRow(201, 12, 5));
    QVERIFY2(db.ok(), db.error().c_str());
    QPointer<RunSimulationScreen> screen = openScreen();
    click(screen, "Command1");
    QCOMPARE(shown_, QStringList{QStringLiteral(
                         "Record 2 of the run table FINAL has MACHINE_ID 12; the machines of "
                         "a run are numbered 1 to 10. No input file was written.")});
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/partplantstate1.txt")));
    screen->close();
  }

  // One screen goes through three tries: an empty box, then missing programs, then success. A
  // refusal keeps the screen open and the typed text in place, so the last try needs no new
  // typing. Only the successful start closes it.
  void runSimulationStartsClearAndPlantThenCloses() {
    PlantDatabase db;
    db.insert("FINAL", finalRow(101, 2, 5));
    db.insert("FINAL", finalRow(201, 3, 5));
    // The identifiers 7 to 10 match no machine of the run on purpose. Rates go by the position of
    // the record, so the first one serves machine 1 whatever its MACHINE_ID is.
    db.insert("MACHINE", machineRow(7, jet::Value::Double(0.01)));
    db.insert("MACHINE", machineRow(8, jet::Value::Null()));
    db.insert("MACHINE", machineRow(9, jet::Value::Double(0.05)));
    db.insert("MACHINE", machineRow(10, jet::Value::Double(0.5)));
    QVERIFY2(db.ok(), db.error().c_str());
    QPointer<RunSimulationScreen> screen = openScreen();

    // Nothing typed: refused, nothing started, the screen stays.
    click(screen, "Command3");
    QCOMPARE(shown_.size(), 1);
    QVERIFY(shown_.first().startsWith(QStringLiteral("The number of parts is empty.")));
    QVERIFY(screen->isVisible());

    // The simulator is not installed yet: said so, the screen stays for another try.
    QTest::keyClicks(screen->findChild<QLineEdit*>("Text1"), QStringLiteral("12.5"));
    click(screen, "Command3");
    QCOMPARE(shown_.size(), 2);
    QVERIFY2(shown_.last().contains(QStringLiteral("c:/files/clear")) &&
                 shown_.last().contains("is missing"),
             qPrintable(shown_.last()));
    // ... naming the set-up step that installs the stand-in simulator.
    QVERIFY2(shown_.last().contains(
                 QStringLiteral("ostrevan-initdb --if-missing --with-stand-in-simulator")),
             qPrintable(shown_.last()));
    QVERIFY(screen->isVisible());

    install("clear");
    install("plant");
    click(screen, "Command3");
    QCOMPARE(shown_.size(), 2);
    // The screen is deleted by a posted event; QTRY_VERIFY runs the event loop until that has
    // happened.
    QTRY_VERIFY(screen.isNull());
    QCOMPARE(received("clear"), QStringList());
    // The rates are passed in the number format of the user's locale, so the expected texts are
    // made the same way and hold with a decimal comma too.
    const QString rate1 = QLocale().toString(0.01);
    const QString rate3 = QLocale().toString(0.05);
    // After the folder come 2, the highest hundreds among plans 101 and 201, then 3, the highest
    // machine in FINAL, and 12 from the typed 12.5. Three machines take the first three MACHINE
    // records, so the rate 0.5 of the fourth is left out. The null rate is passed as an empty
    // argument and not dropped, which would move 0.05 to machine 2.
    QCOMPARE(received("plant"),
             (QStringList{folder() + QLatin1Char('/'), "2", "3", "12", rate1, "", rate3}));
  }

  // The number typed is valid and both programs are in place, so the empty run table is the one
  // reason left to refuse.
  void runSimulationOnAnEmptyRunTableStartsNothing() {
    PlantDatabase db;
    QVERIFY2(db.ok(), db.error().c_str());
    install("clear");
    install("plant");
    QPointer<RunSimulationScreen> screen = openScreen();
    QTest::keyClicks(screen->findChild<QLineEdit*>("Text1"), QStringLiteral("100"));
    click(screen, "Command3");
    QCOMPARE(shown_.size(), 1);
    QVERIFY(shown_.first().startsWith(QStringLiteral("The run table FINAL is empty")));
    QVERIFY(screen->isVisible());
    // A script started by mistake would run in a process of its own and need a moment to leave its
    // file. Looking at once could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/clear.ran")));
    screen->close();
  }

  // The whole road through the stand-in simulator built beside this program: the files this
  // screen writes and the command line it starts are what the simulator reads.
  void theStandInSimulatorRunsFromThisScreen() {
    // The folder is compiled in. The test is skipped, not failed, where the simulator was not
    // built.
    const QString built = QStringLiteral(OSTREVAN_BINARY_DIR "/simulator/");
    if (!QFile::exists(built + "plant") || !QFile::exists(built + "clear"))
      QSKIP("the stand-in simulator is not built");
    PlantDatabase db;
    db.insert("FINAL", finalRow(101, 1, 5));
    db.insert("FINAL", finalRow(101, 2, 7));
    db.insert("FINAL", finalRow(201, 3, 4));
    // The highest machine in FINAL is 3, so the run needs three records here, with rates 0.01,
    // 0.02 and 0.03.
    for (int m = 1; m <= 3; ++m) db.insert("MACHINE", machineRow(m, jet::Value::Double(0.01 * m)));
    QVERIFY2(db.ok(), db.error().c_str());
    QDir().mkpath(folder());
    // QFile::copy takes the permissions along, so the copies can be run without the extra step
    // that install needs.
    for (const char* program : {"clear", "plant"}) {
      QVERIFY(QFile::copy(built + QLatin1String(program),
                          folder() + QLatin1Char('/') + QLatin1String(program)));
    }

    // "clear" takes no arguments and finds its folder by the default mapping of drive C: point
    // that at an empty folder, never at the user's own.
    QTemporaryDir dataHome;
    const QByteArray userDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // Runs however the function is left, including the early return of a failed check. qgetenv
    // gives an empty text both for a variable that is unset and for one that is empty, and either
    // is put back as unset.
    const auto restore = qScopeGuard([&] {
      if (userDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
      else
        qputenv("XDG_DATA_HOME", userDataHome);
    });

    QPointer<RunSimulationScreen> screen = openScreen();
    // The text files have to exist before the run starts, because the simulator reads them.
    click(screen, "Command1");
    QTest::keyClicks(screen->findChild<QLineEdit*>("Text1"), QStringLiteral("50"));
    click(screen, "Command3");
    QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('\n')));
    QTRY_VERIFY(screen.isNull());
    // The simulator goes on after the screen has closed, so its result file gets up to 20 seconds
    // to appear. The log is read only after that.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder() + QStringLiteral("/plantresults.txt")), 20000);
    QVERIFY2(!read("plant.log").contains("error"), read("plant.log").constData());
  }

  // The database file is removed before the screen opens. Opening may bring one message or none,
  // so the later counts start from what was shown by then.
  void aMissingDatabaseIsSaidOncePerPressAndStartsNothing() {
    PlantDatabase db;
    QVERIFY2(db.ok(), db.error().c_str());
    QVERIFY(QFile::remove(QString::fromStdString(db.databasePath())));
    install("clear");
    install("plant");
    QPointer<RunSimulationScreen> screen = openScreen();
    const int atOpening = shown_.size();
    QVERIFY(atOpening <= 1);

    // Each press adds exactly one message, although both FINAL and MACHINE are out of reach.
    click(screen, "Command1");
    QCOMPARE(shown_.size(), atOpening + 1);
    QVERIFY2(shown_.last().startsWith(QStringLiteral("The table FINAL could not be read: ")) &&
                 shown_.last().endsWith(QStringLiteral(" No input file was written.")),
             qPrintable(shown_.last()));
    QTest::keyClicks(screen->findChild<QLineEdit*>("Text1"), QStringLiteral("10"));
    click(screen, "Command3");
    QCOMPARE(shown_.size(), atOpening + 2);
    QVERIFY2(shown_.last().endsWith(QStringLiteral(" Nothing was started.")),
             qPrintable(shown_.last()));
    QVERIFY(screen->isVisible());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Only the two installed scripts may be in the folder. A text file from Command1 or a ".ran"
    // file from Command3 would show up in this list.
    QCOMPARE(QDir(folder()).entryList(QDir::Files), (QStringList{"clear", "plant"}));
    screen->close();
  }

  // A valid number is typed and both programs are installed, so that a run could be tried if
  // CANCEL did more than close the screen.
  void cancelClosesAndChangesNothing() {
    PlantDatabase db;
    QVERIFY2(db.ok(), db.error().c_str());
    install("clear");
    install("plant");
    QPointer<RunSimulationScreen> screen = openScreen();
    QTest::keyClicks(screen->findChild<QLineEdit*>("Text1"), QStringLiteral("10"));
    // The whole list of files is compared, so a new input file would be noticed as well as the
    // trace of a started program.
    const QStringList before = QDir(folder()).entryList(QDir::Files);
    click(screen, "Command2");
    QTRY_VERIFY(screen.isNull());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
    QVERIFY(shown_.isEmpty());
  }
};

QTEST_MAIN(CreatetextfilesTest)
#include "run_simulation_screen_qtest.moc"
