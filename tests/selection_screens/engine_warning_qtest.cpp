// A save the engine makes but has to complete later (a page write fails after the journal
// record is on the disk): the desktop program keeps the change and says so in one OK-only
// message, however many warnings the moment brought.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "forms/engine_warning_messages.h"
#include "forms/messages.h"
#include "journal/io_fault.h"
#include "selection_screens/cell_selection_screen.h"
#include "support/plant_database.h"
#include "values/engine_warnings.h"

using jet::Value;

// Checks how warnings from the storage engine reach the user: first by reporting them directly,
// then by making a page write fail while the cell selection screen saves a run table. init
// connects the warnings to the message display and catches what it shows, and cleanup takes both
// connections out again. The messages appear only once the event loop runs, so the tests wait for
// them with QTRY_COMPARE.
class EngineWarningTest : public QObject {
  Q_OBJECT

  QStringList messages;

 private slots:
  void init() {
    messages.clear();
    messages::setSink([this](const QString& text) { messages << text; });
    enginewarnings::showInMessages();
  }
  void cleanup() {
    enginewarnings::setSink({});
    messages::setSink({});
  }

  // Two reports carry three texts, with A in both. They must end up in one message that holds A
  // once and B once, so reports are collected and repeats dropped until the message is shown.
  void warningsOfOneMomentAreOneMessageEachSaidOnce() {
    enginewarnings::report({QStringLiteral("disk trouble A."), QStringLiteral("disk trouble B.")});
    enginewarnings::report({QStringLiteral("disk trouble A.")});
    QVERIFY(messages.isEmpty());  // shown once the save's own work is done
    QTRY_COMPARE(messages.size(), 1);
    QVERIFY(messages[0].startsWith(QStringLiteral("The change was kept")));
    QCOMPARE(messages[0].count(QStringLiteral("disk trouble A.")), 1);
    QCOMPARE(messages[0].count(QStringLiteral("disk trouble B.")), 1);
  }

  void aRunTableSavedDespiteAFailedPageWriteIsKeptAndSaidSo() {
    PlantDatabase db;
    db.insert("CELL", {{"CELL_ID", Value::Int(1)}, {"CELL_DESCRIPTION", Value::Text("c")}});
    db.insert("MACHINE_CELL_XREF", {{"CELL_ID", Value::Int(1)}, {"MACHINE_ID", Value::Int(3)}});
    db.insert("PROCESS_PLAN_STEP", {{"PROCESS_PLAN_ID", Value::Int(101)},
                                    {"OPERATION_NO", Value::Int(1)},
                                    {"MACHINE_ID", Value::Int(3)},
                                    {"MACHINE_TIME", Value::Int(7)},
                                    {"PART_ID", Value::Int(1)}});
    QVERIFY2(db.ok(), db.error().c_str());
    auto* screen = new CellSelectionScreen;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    const auto click = [&](const char* name) {
      QTest::mouseClick(screen->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    click("Command1");
    screen->findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("1"));
    click("Command2");
    screen->findChild<QComboBox*>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("1"));
    click("Command3");
    // Set just before the click that writes FINAL and put back to 0 straight after it, so that
    // filling the database and the earlier clicks run without a fault, and so do later writes.
    jet::FailIoForTest(jet::IoStep::kDatabaseWrite, 1);
    click("Command4");
    jet::FailIoForTest(jet::IoStep::kDatabaseWrite, 0);
    QTRY_COMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("The change was kept")), qPrintable(messages[0]));
    // The row is there although a page write failed, which is what the message promises.
    QCOMPARE(db.rows("FINAL").size(), 1u);
    // Delivers a deletion of the screen that is still waiting, while the database it was opened on
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

QTEST_MAIN(EngineWarningTest)
#include "engine_warning_qtest.moc"
