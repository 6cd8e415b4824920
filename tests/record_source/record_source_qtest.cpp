// The record source on real database files: moves, fields, new records, deletion, bound text
// boxes written on leaving and on closing, refusals that keep the record whole, open failures.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

#include <QToolButton>
#include "base/paths.h"
#include "forms/messages.h"
#include "forms/navigation_bar.h"
#include "forms/screen_sources.h"
#include "record_source/record_source.h"
#include "schema/schema_names.h"
#include "support/plant_database.h"

namespace {

using jet::Value;

jet::NamedValues machine(int id, const char* name, int time) {
  return {{schema::kMachineId, Value::Int(id)},
          {schema::kMachineName, Value::Text(name)},
          {schema::kMachineDescription, Value::Text(std::string(name) + " machine")},
          {schema::kMachineTime, Value::Int(time)},
          {schema::kFailureRate, Value::Double(0.05)}};
}

QStringList texts(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

// The values of one field, walking the source from its first record to the end.
QStringList walk(RecordSource& source, const QString& field) {
  QStringList seen;
  for (source.moveFirst(); !source.eof(); source.moveNext()) seen << source.text(field);
  return seen;
}

}  // namespace

class RecordSourceTest : public QObject {
  Q_OBJECT

 private:
  QStringList messages_;
  std::unique_ptr<PlantDatabase> db_;

  // A fresh plant database with `count` machines 1, 2, ... named M1, M2, ...
  bool plantWithMachines(int count) {
    db_ = std::make_unique<PlantDatabase>();
    for (int i = 1; i <= count; ++i) {
      const std::string name = std::string("M").append(std::to_string(i));
      db_->insert(schema::kMachine, machine(i, name.c_str(), 10 * i));
    }
    if (!db_->ok()) qWarning("%s", db_->error().c_str());
    return db_->ok();
  }

 private slots:
  void init() {
    messages_.clear();
    messages::setSink([this](const QString& text) { messages_ << text; });
  }
  void cleanup() {
    db_.reset();
    messages::setSink({});
  }

  void movesAndEndOfTable_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("many") << 5;
  }
  void movesAndEndOfTable() {
    QFETCH(int, rows);
    QVERIFY(plantWithMachines(rows));
    RecordSource source(QString::fromLatin1(schema::kMachine));
    QVERIFY2(source.open(), qPrintable(source.errorText()));

    // Opening stands on the first record; an empty table is at its end at once.
    QCOMPARE(source.eof(), rows == 0);
    QStringList expected;
    for (int i = 1; i <= rows; ++i) expected << QString::number(i);
    QCOMPARE(walk(source, QStringLiteral("MACHINE_ID")), expected);
    QVERIFY(source.eof());
    QVERIFY(source.value(QStringLiteral("MACHINE_ID")).is_null());

    source.moveLast();
    QCOMPARE(source.eof(), rows == 0);
    if (rows > 0) QCOMPARE(source.text(QStringLiteral("MACHINE_ID")), QString::number(rows));
    source.moveFirst();
    source.movePrevious();  // before the first: no record current
    QVERIFY(source.eof());
    source.movePrevious();  // stays there
    QVERIFY(source.eof());
    source.moveNext();  // and comes back to the first
    QCOMPARE(source.eof(), rows == 0);
    if (rows > 0) QCOMPARE(source.text(QStringLiteral("MACHINE_ID")), QStringLiteral("1"));
    source.moveLast();
    source.moveNext();
    source.movePrevious();  // from past the last back to the last
    if (rows > 0) QCOMPARE(source.text(QStringLiteral("MACHINE_ID")), QString::number(rows));
    QVERIFY(messages_.isEmpty());
  }

  void fieldNamesIgnoreCase() {
    QVERIFY(plantWithMachines(2));
    RecordSource source(QStringLiteral("machine"));
    QVERIFY(source.open());
    QCOMPARE(source.fieldIndex(QStringLiteral("Machine_id")),
             source.fieldIndex(QStringLiteral("MACHINE_ID")));
    QCOMPARE(source.text(QStringLiteral("machine_name")), QStringLiteral("M1"));
    QCOMPARE(source.text(QStringLiteral("FAILURE_RATE")), QStringLiteral("0.05"));
    QCOMPARE(source.value(QStringLiteral("machine_time")), Value::Int(10));
    QCOMPARE(source.fieldIndex(QStringLiteral("NO_SUCH_FIELD")), -1);
    QVERIFY(source.value(QStringLiteral("NO_SUCH_FIELD")).is_null());
  }

  // Saved records come after all others, in the order saved; this source sees them at once,
  // another one at its next read, and a source opened afterwards sees them too. A new record with
  // nothing set is dropped.
  void newRecordsAreSavedInOrder() {
    QVERIFY(plantWithMachines(0));
    db_->insert(schema::kFinal, {{schema::kProcessPlanId, Value::Int(101)}});
    RecordSource final(QString::fromLatin1(schema::kFinal));
    QVERIFY(final.open());
    RecordSource openBefore(QString::fromLatin1(schema::kFinal));
    QVERIFY(openBefore.open());
    for (int id : {201, 202, 203}) {
      QVERIFY(final.addNew());
      QVERIFY(final.isNewRecord());
      final.setValue(QStringLiteral("process_plan_id"), Value::Int(id));
      final.setValue(QStringLiteral("CELL_ID"), Value::Text(" 4 "));  // converted by the database
      QVERIFY2(final.save(), qPrintable(final.errorText()));
      QVERIFY(!final.isNewRecord());
      QCOMPARE(final.text(QStringLiteral("PROCESS_PLAN_ID")), QString::number(id));
    }
    QVERIFY(final.addNew());  // begun, nothing set: dropped by the move
    const QStringList expected = {"101", "201", "202", "203"};
    QCOMPARE(walk(final, QStringLiteral("PROCESS_PLAN_ID")), expected);

    RecordSource later(QString::fromLatin1(schema::kFinal));
    QVERIFY(later.open());
    QCOMPARE(walk(later, QStringLiteral("PROCESS_PLAN_ID")), expected);
    QCOMPARE(walk(openBefore, QStringLiteral("PROCESS_PLAN_ID")), expected);  // at its next read
    QCOMPARE(texts(db_->columnText(schema::kFinal, schema::kCellId)),
             QStringList({"", "4", "4", "4"}));
    final.addNew();
    final.close();  // the untouched new record is dropped on closing as well
    QCOMPARE(db_->rows(schema::kFinal).size(), size_t{4});
  }

  // Emptying a table the way the run table generation does: first, delete, next, until the end.
  void deleteThenMoveGoesOnAfterTheDeletedRecord() {
    QVERIFY(plantWithMachines(4));
    RecordSource source(QString::fromLatin1(schema::kMachine));
    QVERIFY(source.open());
    source.moveNext();  // machine 2
    QVERIFY(source.deleteCurrent());
    QVERIFY(source.eof());
    QVERIFY(source.moveNext());
    QCOMPARE(source.text(QStringLiteral("MACHINE_ID")), QStringLiteral("3"));
    QVERIFY(source.deleteCurrent());
    source.movePrevious();
    QCOMPARE(source.text(QStringLiteral("MACHINE_ID")), QStringLiteral("1"));

    int passes = 0;
    while (!source.eof() && passes++ < 10) {
      source.moveFirst();
      QVERIFY(source.deleteCurrent());
      source.moveNext();
    }
    QCOMPARE(passes, 2);
    QVERIFY(db_->rows(schema::kMachine).empty());
    QVERIFY(!source.deleteCurrent());  // nothing current: refused, not a crash
  }

  // Typed text reaches the record when the source leaves it, by a move or by closing; a record
  // left untouched is not written; a typed new record is stored after all others.
  void boundEditsAreWrittenOnLeavingAndClosing() {
    QVERIFY(plantWithMachines(3));
    QWidget screen;
    QLineEdit name(&screen);
    QLineEdit time(&screen);
    auto source = std::make_unique<RecordSource>(QString::fromLatin1(schema::kMachine), &screen);
    source->bind(&name, QStringLiteral("machine_name"));
    source->bind(&time, QString::fromLatin1(schema::kMachineTime));
    QVERIFY(source->open());
    QCOMPARE(name.text(), QStringLiteral("M1"));
    QCOMPARE(time.text(), QStringLiteral("10"));

    name.selectAll();
    QTest::keyClicks(&name, "Lathe");
    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineName))[0],
             QStringLiteral("M1"));
    QVERIFY(source->moveNext());
    QCOMPARE(name.text(), QStringLiteral("M2"));  // the boxes follow the move
    QVERIFY(source->moveNext());                  // M2 untouched: nothing written

    time.selectAll();
    QTest::keyClicks(&time, " 12.5");  // the whole-number rule: 12
    QVERIFY(source->addNew());
    QCOMPARE(name.text(), QString());
    QTest::keyClicks(&name, "Saw");
    source.reset();  // the screen closes

    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineName)),
             QStringList({"Lathe", "M2", "M3", "Saw"}));
    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineTime)),
             QStringList({"10", "20", "12", ""}));
    QVERIFY(messages_.isEmpty());
  }

  // The typed text survives its box: a screen may destroy its boxes before its sources.
  void editsOutliveTheirBox() {
    QVERIFY(plantWithMachines(1));
    RecordSource source(QString::fromLatin1(schema::kMachine));
    auto name = std::make_unique<QLineEdit>();
    source.bind(name.get(), QString::fromLatin1(schema::kMachineName));
    QVERIFY(source.open());
    name->setText(QStringLiteral("Press"));
    name.reset();
    source.close();
    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineName)),
             QStringList({"Press"}));
  }

  // Typing while no record is current (an empty table, after a deletion) adds a record rather
  // than losing the text.
  void typingWithNoCurrentRecordAddsOne() {
    QVERIFY(plantWithMachines(1));
    QLineEdit name;
    RecordSource source(QString::fromLatin1(schema::kMachine));
    source.bind(&name, QString::fromLatin1(schema::kMachineName));
    QVERIFY(source.open());
    QVERIFY(source.deleteCurrent());
    QCOMPARE(name.text(), QString());
    name.setText(QStringLiteral("Drill"));
    QVERIFY(source.moveFirst());
    QCOMPARE(name.text(), QStringLiteral("Drill"));
    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineName)),
             QStringList({"Drill"}));
  }

  // A refused edit writes nothing of the record, keeps the source on it with the typed text and
  // says which field and why; the user then corrects the text, or gives it up with Escape.
  void refusalKeepsTheRecordWhole_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text in a number") << "MACHINE_TIME"
                                      << "abc"
                                      << "is not a number";
    QTest::newRow("out of range") << "MACHINE_TIME"
                                  << "40000"
                                  << "32767";
    QTest::newRow("text too long")
        << "MACHINE_DESCRIPTION" << QString(51, QLatin1Char('x')) << "50 characters";
  }
  void refusalKeepsTheRecordWhole() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    QVERIFY(plantWithMachines(2));
    QWidget screen;
    QLineEdit name(&screen);
    QLineEdit refused(&screen);
    RecordSource source(QString::fromLatin1(schema::kMachine), &screen);
    source.bind(&name, QString::fromLatin1(schema::kMachineName));
    source.bind(&refused, field);
    QVERIFY(source.open());
    const QString stored = refused.text();

    name.setText(QStringLiteral("Changed"));
    refused.setText(typed);
    QVERIFY(!source.moveNext());
    QVERIFY(messages_.isEmpty());  // the source shows no window: its caller shows the refusal
    const QString refusal = source.errorText();
    QVERIFY2(refusal.contains(field) && refusal.contains(reason), qPrintable(refusal));
    QCOMPARE(source.text(QString::fromLatin1(schema::kMachineId)), QStringLiteral("1"));
    QCOMPARE(name.text(), QStringLiteral("Changed"));
    QCOMPARE(refused.text(), typed);
    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineName)),
             QStringList({"M1", "M2"}));

    // Escape gives the typed text up: the stored values come back and the move goes ahead.
    refused.setFocus();
    QTest::keyClick(&refused, Qt::Key_Escape);
    QCOMPARE(name.text(), QStringLiteral("M1"));
    QCOMPARE(refused.text(), stored);
    QVERIFY(source.moveNext());
    QCOMPARE(name.text(), QStringLiteral("M2"));

    // Or the user corrects the text and moves again: then everything typed is written.
    name.setText(QStringLiteral("Second"));
    refused.setText(typed);
    QVERIFY(!source.moveFirst());
    QVERIFY2(source.errorText().contains(field), qPrintable(source.errorText()));
    refused.setText(QStringLiteral("7"));
    QVERIFY(source.moveFirst());
    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineName)),
             QStringList({"M1", "Second"}));
    QCOMPARE(db_->columnText(schema::kMachine, field.toStdString())[1], QStringLiteral("7"));
    QVERIFY(messages_.isEmpty());
  }

  // A new record whose key repeats an existing one is refused whole and stays pending; Escape
  // empties it, and the next move drops it.
  void duplicateKeyOfANewRecordIsRefused() {
    QVERIFY(plantWithMachines(0));
    db_->insert(schema::kPart, {{schema::kPartId, Value::Int(7)},
                                {schema::kPartDescription, Value::Text("Spindle")}});
    QWidget screen;
    QLineEdit id(&screen);
    QLineEdit description(&screen);
    RecordSource source(QString::fromLatin1(schema::kPart), &screen);
    source.bind(&id, QString::fromLatin1(schema::kPartId));
    source.bind(&description, QString::fromLatin1(schema::kPartDescription));
    QVERIFY(source.open());
    QVERIFY(source.addNew());
    id.setText(QStringLiteral("7"));
    description.setText(QStringLiteral("Copy"));
    QVERIFY(!source.moveFirst());
    QVERIFY(messages_.isEmpty());
    QVERIFY2(source.errorText().contains(QStringLiteral("PART_ID")),
             qPrintable(source.errorText()));
    QVERIFY(source.isNewRecord());
    QCOMPARE(id.text(), QStringLiteral("7"));
    QCOMPARE(db_->rows(schema::kPart).size(), size_t{1});

    QTest::keyClick(&description, Qt::Key_Escape);
    QCOMPARE(id.text(), QString());
    QVERIFY(source.moveFirst());
    QCOMPARE(id.text(), QStringLiteral("7"));
    QCOMPARE(texts(db_->columnText(schema::kPart, schema::kPartDescription)),
             QStringList({"Spindle"}));
  }

  // replaceAll writes the pending edit, then swaps the whole table in one save and stands on the
  // new first record; a refused record changes nothing, not even where the source stands. The
  // data version moves with every save and only then.
  void replaceAllIsOneSaveThatStandsOnTheFirstRecord() {
    QVERIFY(plantWithMachines(3));
    QLineEdit name;
    RecordSource source(QString::fromLatin1(schema::kMachine));
    source.bind(&name, QString::fromLatin1(schema::kMachineName));
    QVERIFY(source.open());
    QVERIFY(source.moveNext());
    name.setText(QStringLiteral("Typed"));
    const std::optional<uint64_t> before = source.dataVersion();
    QVERIFY(before.has_value());
    QCOMPARE(source.dataVersion(), before);

    QVERIFY2(source.replaceAll({machine(7, "Seven", 5), machine(2, "Two", 6)}),
             qPrintable(source.errorText()));
    QCOMPARE(name.text(), QStringLiteral("Seven"));
    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineName)),
             QStringList({"Seven", "Two"}));
    const std::optional<uint64_t> after = source.dataVersion();
    QVERIFY(after.has_value() && after != before);

    QVERIFY(source.moveNext());
    QVERIFY(!source.replaceAll({machine(8, "Eight", 1), machine(2, "Again", 40000)}));
    QVERIFY2(source.errorText().contains(QStringLiteral("row 2")), qPrintable(source.errorText()));
    QCOMPARE(name.text(), QStringLiteral("Two"));
    QCOMPARE(walk(source, QString::fromLatin1(schema::kMachineName)),
             QStringList({"Seven", "Two"}));
    QCOMPARE(source.dataVersion(), after);
    QVERIFY(messages_.isEmpty());
  }

  // Closing cannot keep a refused record: it is not written, and the message the screen shows
  // says so.
  void refusalOnCloseLosesOnlyTheTypedText() {
    QVERIFY(plantWithMachines(1));
    QLineEdit time;
    auto source = std::make_unique<RecordSource>(QString::fromLatin1(schema::kMachine));
    source->bind(&time, QString::fromLatin1(schema::kMachineTime));
    QVERIFY(source->open());
    time.setText(QStringLiteral("soon"));
    screensources::close(nullptr, {source.get()});
    source.reset();
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].contains(QStringLiteral("MACHINE_TIME")));
    QVERIFY(messages_[0].contains(QStringLiteral("lost")));
    QCOMPARE(texts(db_->columnText(schema::kMachine, schema::kMachineTime)), QStringList({"10"}));
  }

  // A file damaged while it is open: the move that reads it fails, no record is current (so a
  // walk to the end stops), and a move by the bar is reported to the user.
  void damageWhileOpenEndsTheWalk() {
    QVERIFY(plantWithMachines(3));
    QWidget screen;
    RecordSource source(QString::fromLatin1(schema::kMachine), &screen);
    NavigationBar bar(&source, QStringLiteral("Machine Table"), &screen);
    QVERIFY(source.open());
    QFile file(paths::localPath(QString::fromLatin1(paths::kDatabase)));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(4096));  // only the header page is left
    file.close();
    QTest::mouseClick(bar.firstButton(), Qt::LeftButton);
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains(QStringLiteral("MACHINE")), qPrintable(messages_[0]));
    QVERIFY(source.eof());
    QVERIFY(source.moveFailedReading());
    int moves = 0;
    for (source.moveFirst(); !source.eof() && moves < 10; source.moveNext()) ++moves;
    QVERIFY(moves < 10);
  }

  // A file that cannot be opened gives one message naming the mapped path; the sources then act
  // as empty tables.
  void openFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("not a database") << "junk"
                                    << "not an Access 2000 database";
    QTest::newRow("read-only") << "readonly"
                               << "read-only";
  }
  void openFailures() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QVERIFY(plantWithMachines(1));
    const QString file = paths::localPath(QString::fromLatin1(paths::kDatabase));
    if (kind == QLatin1String("missing")) {
      QVERIFY(QFile::remove(file));
    } else if (kind == QLatin1String("junk")) {
      QFile::remove(file);
      QFile junk(file);
      QVERIFY(junk.open(QIODevice::WriteOnly));
      junk.write(QByteArray(8192, 'x'));
    } else {
      QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
    }
    QWidget screen;
    QLineEdit box(&screen);
    RecordSource first(QString::fromLatin1(schema::kMachine), &screen);
    RecordSource second(QString::fromLatin1(schema::kPart), &screen);
    first.bind(&box, QString::fromLatin1(schema::kMachineName));
    screensources::open(&screen, {&first, &second});
    QVERIFY(!first.isOpen() && !second.isOpen());
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(
        messages_[0].contains(file) && messages_[0].contains(QStringLiteral("C:\\Ostrevan.mdb")),
        qPrintable(messages_[0]));
    QVERIFY2(messages_[0].contains(reason), qPrintable(messages_[0]));
    QCOMPARE(first.errorText(), messages_[0]);
    QVERIFY(first.eof());
    QVERIFY(!first.moveNext());
    QVERIFY(!first.addNew());
    QVERIFY(first.value(QStringLiteral("MACHINE_ID")).is_null());
    QCOMPARE(box.text(), QString());
    QVERIFY(first.cursor() == nullptr);
    QWidget otherScreen;  // another screen failing alike gets its own message
    RecordSource other(QString::fromLatin1(schema::kMachine), &otherScreen);
    screensources::open(&otherScreen, {&other});
    QVERIFY(!other.isOpen());
    QCOMPARE(messages_.size(), 2);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  }
};

QTEST_MAIN(RecordSourceTest)
#include "record_source_qtest.moc"
