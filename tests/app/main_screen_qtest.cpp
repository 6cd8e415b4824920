// The main screen: its controls as designed, its focus order, and the opening of screens.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/main_screen.h"
#include "app/screens.h"
#include "base/paths.h"
#include "forms/messages.h"
#include "jet/database.h"
#include "records/cell_screen.h"
#include "records/machine_screen.h"
#include "records/part_screen.h"
#include "schema/ostrevan_schema.h"
#include "selection_screens/cell_selection_screen.h"
#include "selection_screens/run_simulation_screen.h"

// Drives the real main screen with simulated keys and clicks and checks its layout, its focus
// order and how it opens, keeps and gives up other screens. A new temporary folder stands in for
// drive C at the start of each test, so there is no database until a test calls createDatabase.
// Messages go into a list instead of a dialog, which lets a test demand silence or exactly one
// message. Windows are counted among the application's top-level widgets, and a count of zero
// stands for the end of the program. Closed windows are deleted by posted events, so tests that
// depend on the deletion send those events themselves.
class MainScreenTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest finds init and cleanup by name and runs them around each test function, and around each
  // row of a test that has a _data function.
  void init();
  void cleanup();
  void controlsStandAsDesigned_data();
  void controlsStandAsDesigned();
  void focusStartsOnExitAndFollowsTheDesignedOrder();
  void enterOrSpaceRightAfterStartClicksExit_data();
  void enterOrSpaceRightAfterStartClicksExit();
  void switchingTabsChangesOnlyWhichButtonsShow();
  void startingTouchesNoTable();
  void openingAnOpenScreenBringsTheSameOneToFront();
  void withoutADatabaseNoScreenStaysAndTheNextOpeningLooksAgain();
  void reopeningARestoredScreenKeepsItRestored();
  void aClosedScreenLoadsAnew();
  void exitLeavesOtherScreensOpenUntilTheyClose();

 private:
  // A missing control, or one of another type than T, aborts the whole test program through
  // qFatal, so callers use the result without a null check. The search goes through all
  // descendants, which is how buttons inside tab pages are found.
  template <typename T>
  T* child(const char* name) {
    T* found = main_->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }

  // Looks through the application's windows instead of asking Screens, so a second copy that
  // Screens did not hand out would be counted too, even a hidden one.
  static QList<MachineScreen*> machineScreens() {
    QList<MachineScreen*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* screen = qobject_cast<MachineScreen*>(window)) found << screen;
    return found;
  }

  // The program ends when this falls to 0 (the application quits on its last window closed).
  static int visibleWindows() {
    // A closed window can still be in the list while its deletion is pending; testing visibility
    // leaves it out.
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) ++count;
    return count;
  }

  // The empty plant database on drive C, for tests that keep screens open.
  void createDatabase() {
    // Call this after init has set the drive root, since the path is resolved through it.
    const QString path = paths::localPath(QString::fromLatin1(paths::kDatabase));
    QVERIFY(jet::Database::Create(QFile::encodeName(path).toStdString(), schema::PlantTables())
                .ok());
  }

  std::unique_ptr<QTemporaryDir> drive_;  // a fresh drive C for each test
  QStringList messages_;
  // Created before the main screen, which is constructed from it, and deleted in cleanup only
  // after the windows are gone.
  Screens* screens_ = nullptr;
  // Deletes itself once closed, so the fixture never deletes it, and the pointer must not be used
  // after that deletion.
  MainScreen* main_ = nullptr;
};

void MainScreenTest::init() {
  // Screens opened here find no database: their messages are collected, never shown.
  drive_ = std::make_unique<QTemporaryDir>();
  // Set before any screen exists, so that whatever a screen looks up on drive C lands in this
  // test's folder.
  paths::setDriveRoot(drive_->path());
  messages_.clear();
  messages::setSink([this](const QString& text) { messages_ << text; });
  screens_ = new Screens;
  main_ = new MainScreen(*screens_);
  main_->setAttribute(Qt::WA_DeleteOnClose);
  main_->showMaximized();
  // Qt reports a focus widget only while one of its windows is active, and the key tests send
  // their keys to that widget.
  QApplication::setActiveWindow(main_);
  QVERIFY(QTest::qWaitForWindowExposed(main_));
}

void MainScreenTest::cleanup() {
  // With delete-on-close set, close only posts the deletion, so no widget vanishes while the loop
  // is walking the list.
  for (QWidget* window : QApplication::topLevelWidgets()) window->close();
  // No event loop runs here to carry out the posted deletions. They are sent now, so that the main
  // screen is destroyed before the Screens object it was given.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete screens_;
  screens_ = nullptr;
  // The sink installed by init captures this fixture, so it is taken out again when the test is
  // over.
  messages::setSink({});
  paths::setDriveRoot(QString());
}

void MainScreenTest::controlsStandAsDesigned_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("family");
  QTest::addColumn<int>("pixels");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  // Places in pixels at 96 dots per inch; fonts of n points are n * 96 / 72 pixels.
  QTest::newRow("Label1") << "Label1"
                          << "OSTREVAN" << QRect(208, 32, 633, 57) << "Times New Roman" << 32
                          << true << true;
  QTest::newRow("Label2") << "Label2"
                          << "SIMULATION (OstrevanSim) V1.0" << QRect(328, 72, 425, 49)
                          << "Times New Roman" << 32 << true << true;
  // Pixel sizes are whole numbers: 14 points give 14 * 96 / 72 = 18.67, held as 19, while 18
  // points give exactly 24.
  QTest::newRow("Command1") << "Command1"
                            << "CREATE NEW TEST DATA AND RUN SIMULATION" << QRect(72, 88, 185, 169)
                            << "Times New Roman" << 19 << true << true;
  QTest::newRow("Command2")
      << "Command2"
      << "RUN SIMULATION FOR LAST CELL COMBINATION (OR) MANUAL TEXT FILE INPUT"
      << QRect(328, 88, 177, 169) << "Times New Roman" << 19 << true << true;
  // This place overlaps that of Command1 without a clash, because the two buttons are on different
  // tabs and are never in view together.
  QTest::newRow("Command3") << "Command3"
                            << "CREATE/EDIT PART" << QRect(32, 112, 137, 113) << "Times New Roman"
                            << 16 << true << false;
  QTest::newRow("Command4") << "Command4"
                            << "CREATE/EDIT MACHINE" << QRect(208, 112, 145, 113)
                            << "Times New Roman" << 16 << true << false;
  QTest::newRow("Command6") << "Command6"
                            << "CREATE/EDIT CELL" << QRect(408, 112, 145, 113) << "Times New Roman"
                            << 16 << true << false;
  // The leading space belongs to the caption and is compared with it.
  QTest::newRow("Command5") << "Command5"
                            << " EXIT" << QRect(352, 576, 321, 49) << "Arial" << 24 << true
                            << false;
}

void MainScreenTest::controlsStandAsDesigned() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, place);
  QFETCH(QString, family);
  QFETCH(int, pixels);
  QFETCH(bool, bold);
  QFETCH(bool, italic);

  QWidget* control = main_->findChild<QWidget*>(name);
  QVERIFY(control);
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
  if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), caption);
  // The position is relative to the control's parent, so a button on a tab page is not measured
  // from the window's corner.
  QCOMPARE(control->pos(), place.topLeft());
  QCOMPARE(control->height(), place.height());
  // The designed width is a minimum, unlike the height: for Label2, 430 pixels would pass and 424
  // would fail.
  QVERIFY(control->width() >= place.width());
  QCOMPARE(control->font().family(), family);
  QCOMPARE(control->font().pixelSize(), pixels);
  QCOMPARE(control->font().bold(), bold);
  QCOMPARE(control->font().italic(), italic);

  // The title and the tabs do not depend on the row; they are checked again for each one, on a
  // newly built screen.
  QCOMPARE(main_->windowTitle(), QStringLiteral("Ostrevan-Sim Main Screen"));
  auto* tabs = child<QTabWidget>("SSTab1");
  QCOMPARE(tabs->geometry(), QRect(208, 160, 593, 329));
  QCOMPARE(tabs->count(), 2);
  QCOMPARE(tabs->tabText(0), QStringLiteral("RUN SIMULATION"));
  QCOMPARE(tabs->tabText(1), QStringLiteral("ADD/CHANGE PART,MACHINE,CELL INFO"));
  QCOMPARE(tabs->currentIndex(), 0);
}

void MainScreenTest::focusStartsOnExitAndFollowsTheDesignedOrder() {
  auto* exitButton = child<QPushButton>("Command5");
  // Focus arrives with the window's activation, which may take a few events, so this polls instead
  // of checking once.
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(exitButton));

  // Tab walks " EXIT", the tab strip, then the buttons of the tab in front.
  auto* tabs = child<QTabWidget>("SSTab1");
  // The tab strip is an inner part of QTabWidget, so it is found by type. The list ends on the
  // exit button, where the walk began, which proves that the order closes into a ring.
  const QList<QWidget*> runTabOrder = {static_cast<QWidget*>(tabs->findChild<QTabBar*>()),
                                       child<QWidget>("Command1"), child<QWidget>("Command2"),
                                       exitButton};
  for (QWidget* expected : runTabOrder) {
    // Each key goes to the widget that has the focus at that moment, so the walk depends on the
    // step before it having landed correctly.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), expected);
  }

  tabs->setCurrentIndex(1);
  // Changing the tab may move the focus, so it is put back on the exit button to give the second
  // walk the same starting point.
  exitButton->setFocus();
  const QList<QWidget*> recordTabOrder = {static_cast<QWidget*>(tabs->findChild<QTabBar*>()),
                                          child<QWidget>("Command3"), child<QWidget>("Command4"),
                                          child<QWidget>("Command6"), exitButton};
  for (QWidget* expected : recordTabOrder) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), expected);
  }
}

void MainScreenTest::enterOrSpaceRightAfterStartClicksExit_data() {
  QTest::addColumn<int>("key");
  // The key travels through the data table as a plain int and is turned back into Qt::Key where it
  // is pressed.
  QTest::newRow("space") << int(Qt::Key_Space);
  QTest::newRow("enter") << int(Qt::Key_Return);
}

void MainScreenTest::enterOrSpaceRightAfterStartClicksExit() {
  QFETCH(int, key);
  QTRY_VERIFY(QApplication::focusWidget() == child<QWidget>("Command5"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
  // With no other screen open no window is left: the program ends.
  QTRY_COMPARE(visibleWindows(), 0);
}

void MainScreenTest::switchingTabsChangesOnlyWhichButtonsShow() {
  auto* tabs = child<QTabWidget>("SSTab1");
  const QStringList runButtons = {"Command1", "Command2"};
  const QStringList recordButtons = {"Command3", "Command4", "Command6"};
  // isVisible is true only if the parents are visible too, so a button on the tab behind counts as
  // not visible although nobody hid the button itself.
  auto check = [&](bool runInFront) {
    for (const QString& name : runButtons)
      QCOMPARE(child<QWidget>(qPrintable(name))->isVisible(), runInFront);
    for (const QString& name : recordButtons)
      QCOMPARE(child<QWidget>(qPrintable(name))->isVisible(), !runInFront);
    QVERIFY(child<QWidget>("Command5")->isVisible());
  };
  check(true);
  tabs->setCurrentIndex(1);
  check(false);
  tabs->setCurrentIndex(0);
  check(true);
  // Hidden top-level widgets count here as well, so a result of 1 means that switching tabs did
  // not create even an unseen window.
  QCOMPARE(QApplication::topLevelWidgets().size(), 1);
}

// The main screen opens no record source: without a database file nothing is reported, and
// nothing is created on drive C.
void MainScreenTest::startingTouchesNoTable() {
  QVERIFY(main_->isVisible());
  QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
  QVERIFY(QDir(drive_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void MainScreenTest::openingAnOpenScreenBringsTheSameOneToFront() {
  createDatabase();
  // Command4 is on the second tab and has to be in view before it can be clicked.
  child<QTabWidget>("SSTab1")->setCurrentIndex(1);
  QTest::mouseClick(child<QPushButton>("Command4"), Qt::LeftButton);
  const QList<MachineScreen*> opened = machineScreens();
  QCOMPARE(opened.size(), 1);
  // A QPointer turns null if its screen is deleted, so the later comparisons would fail instead of
  // touching freed memory.
  QPointer<MachineScreen> first = opened.front();
  QCOMPARE(screens_->openMachines(), first.data());
  QVERIFY(first->isVisible());
  QVERIFY(first->windowState() & Qt::WindowMaximized);
  QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
  // A mark on the object itself: a screen built anew would not carry it, even if it happened to
  // get the same address.
  first->setProperty("leftByUser", 42);

  // Not loaded again, even once the file it opened is gone: it stays as the user left it.
  QFile::remove(paths::localPath(QString::fromLatin1(paths::kDatabase)));
  QApplication::setActiveWindow(main_);
  QTest::mouseClick(child<QPushButton>("Command4"), Qt::LeftButton);
  QCOMPARE(screens_->openMachines(), first.data());
  QCOMPARE(first->property("leftByUser").toInt(), 42);
  QCOMPARE(machineScreens().size(), 1);
  QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
}

// Without a database file every screen says so once and is not kept (no empty screen behind the
// message); once the file is there, the next opening finds it, with no restart.
void MainScreenTest::withoutADatabaseNoScreenStaysAndTheNextOpeningLooksAgain() {
  const QList<std::function<QWidget*()>> openings = {
      [this] { return static_cast<QWidget*>(screens_->openCellSelection()); },
      [this] { return static_cast<QWidget*>(screens_->openRunSimulation()); },
      [this] { return static_cast<QWidget*>(screens_->openParts()); },
      [this] { return static_cast<QWidget*>(screens_->openMachines()); },
      [this] { return static_cast<QWidget*>(screens_->openCells()); }};
  // The second round shows that a refused opening leaves nothing behind: the same call must look
  // for the file again and give its one message again.
  for (int round = 0; round < 2; ++round) {
    for (const auto& open : openings) {
      messages_.clear();
      QCOMPARE(open(), nullptr);
      QCOMPARE(messages_.size(), 1);
      QVERIFY2(messages_[0].contains(QStringLiteral("could not be opened: the file does not exist")),
               qPrintable(messages_[0]));
      // Disposes of any screen that was built and then closed during the refused opening, before
      // the windows are counted.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCOMPARE(visibleWindows(), 1);  // the main screen alone
    }
  }
  createDatabase();
  messages_.clear();
  for (const auto& open : openings) {
    QPointer<QWidget> screen = open();
    QVERIFY(screen && screen->isVisible());
  }
  QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
  // Five screens and the main screen: opening one does not close another.
  QCOMPARE(visibleWindows(), 6);
}

// A screen the user restored to a smaller window comes back to the front in that state.
void MainScreenTest::reopeningARestoredScreenKeepsItRestored() {
  createDatabase();
  QPointer<MachineScreen> machines = screens_->openMachines();
  QVERIFY(machines->windowState() & Qt::WindowMaximized);
  machines->showNormal();
  QTRY_VERIFY(!(machines->windowState() & Qt::WindowMaximized));
  // Taken only after the window has left the maximised state, so this is the smaller size that
  // reopening has to keep.
  const QRect restored = machines->geometry();

  QApplication::setActiveWindow(main_);
  QTest::mouseClick(child<QPushButton>("Command4"), Qt::LeftButton);
  QCOMPARE(screens_->openMachines(), machines.data());
  QVERIFY(machines->isVisible());
  // The mask drops the other state flags, such as the one for the active window, which changes
  // with focus and does not matter here.
  QCOMPARE(machines->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized),
           Qt::WindowNoState);
  QCOMPARE(machines->geometry(), restored);

  // A minimised screen is shown again in the state it had before.
  machines->showMinimized();
  screens_->openMachines();
  QCOMPARE(machines->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized),
           Qt::WindowNoState);
}

void MainScreenTest::aClosedScreenLoadsAnew() {
  createDatabase();
  QPointer<MachineScreen> first = screens_->openMachines();
  first->setProperty("leftByUser", 42);
  first->close();
  // The close above only posted the deletion; without this the old screen would still exist at the
  // next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(first.isNull());

  MachineScreen* second = screens_->openMachines();
  QVERIFY(second);
  // Reading a dynamic property that was never set gives an invalid QVariant, so this proves a new
  // object where comparing addresses could not.
  QVERIFY(!second->property("leftByUser").isValid());
}

void MainScreenTest::exitLeavesOtherScreensOpenUntilTheyClose() {
  createDatabase();
  QPointer<MachineScreen> machines = screens_->openMachines();
  QTest::mouseClick(child<QPushButton>("Command5"), Qt::LeftButton);
  // Two windows were visible, the main screen and the machine screen; the exit button takes away
  // only its own.
  QTRY_COMPARE(visibleWindows(), 1);
  QVERIFY(machines && machines->isVisible() && machines->isEnabled());

  machines->close();
  QTRY_COMPARE(visibleWindows(), 0);
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The tests end the "program" many times over; keep the test process itself alive.
  application.setQuitOnLastWindowClosed(false);
  MainScreenTest test;
  // qExec returns the number of failed tests, so the process ends with 0 only when all of them
  // passed.
  return QTest::qExec(&test, argc, argv);
}

#include "main_screen_qtest.moc"
