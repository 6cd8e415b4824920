// The record source reading a database written by another engine: the small plant fixture.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "base/paths.h"
#include "forms/messages.h"
#include "forms/screen_sources.h"
#include "record_source/record_source.h"
#include "schema/schema_names.h"

// The tests share one copy of the fixture, which initTestCase places under a temporary drive root.
// Each RecordSource is given only a table name, so that root must be set before one is opened. The
// sink gathers messages into messages_ across the whole run: the walk expects none, and the
// unknown table test clears the list before it counts.
class RecordSourceReadingTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir drive_;
  QStringList messages_;

 private slots:
  void initTestCase() {
    const QString fixture =
        QStringLiteral(OSTREVAN_SHARED_DIR) + QStringLiteral("/fixtures/jet4/ostrevan-small.mdb");
    // QSKIP here skips every test function of the class, not just this setup.
    if (!QFile::exists(fixture)) QSKIP("the shared fixtures are not beside this checkout");
    // The root comes before localPath, since the copy's path is worked out from it.
    paths::setDriveRoot(drive_.path());
    const QString copy = paths::localPath(QString::fromLatin1(paths::kDatabase));
    QVERIFY(QFile::copy(fixture, copy));
    // QFile::copy carries the fixture's permissions over, so a read-only fixture would otherwise
    // give a read-only copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    messages::setSink([this](const QString& text) { messages_ << text; });
  }
  void cleanupTestCase() {
    // The sink captured this, so it is taken out before the test object goes away.
    messages::setSink({});
    paths::setDriveRoot(QString());
  }

  void walksTablesInOrder() {
    RecordSource machines(QStringLiteral("Machine"));
    QVERIFY2(machines.open(), qPrintable(machines.errorText()));
    QStringList names;
    QStringList rates;
    for (machines.moveFirst(); !machines.eof(); machines.moveNext()) {
      names << machines.text(QStringLiteral("MACHINE_NAME"));
      rates << machines.text(QStringLiteral("failure_rate"));
    }
    QCOMPARE(names, QStringList({"Lathe", "Mill", "Drill", "Grinder", "Saw", "Press", "Boring Mill",
                                 "Broach", "Hone", "Deburr"}));
    QCOMPARE(rates.first(), QStringLiteral("0.01"));
    QCOMPARE(rates[2], QStringLiteral("0.05"));

    RecordSource steps(QString::fromLatin1(schema::kProcessPlanStep));
    QVERIFY(steps.open());
    // open already stands on the first row, so this reads plan 101 with no moveFirst.
    QCOMPARE(steps.text(QString::fromLatin1(schema::kProcessPlanId)), QStringLiteral("101"));
    QVERIFY(steps.moveLast());
    QCOMPARE(steps.text(QString::fromLatin1(schema::kProcessPlanId)), QStringLiteral("1202"));
    int count = 0;
    // The field's index is looked up once and serves for every row of the walk.
    const int part = steps.fieldIndex(QStringLiteral("part_id"));
    int64_t partSum = 0;
    for (steps.moveFirst(); !steps.eof(); steps.moveNext()) {
      ++count;
      partSum += steps.value(part).int_value();
    }
    QCOMPARE(count, 60);
    QVERIFY(partSum > 0);

    // An empty table is no failure: it opens, is at its end at once and sends no message.
    RecordSource final(QString::fromLatin1(schema::kFinal));
    QVERIFY(final.open());
    QVERIFY(final.eof());
    QVERIFY(messages_.isEmpty());
  }

  void boundBoxesFollowTheMoves() {
    QLineEdit id;
    QLineEdit description;
    RecordSource parts(QString::fromLatin1(schema::kPart));
    // The boxes are bound before open, and open itself fills them from the first row.
    parts.bind(&id, QStringLiteral("Part_Id"));
    parts.bind(&description, QString::fromLatin1(schema::kPartDescription));
    QVERIFY(parts.open());
    QCOMPARE(id.text(), QStringLiteral("1"));
    QCOMPARE(description.text(), QStringLiteral("Bracket 1001"));
    QVERIFY(parts.moveNext());
    QCOMPARE(description.text(), QStringLiteral("Shaft 1002"));
    QVERIFY(parts.moveLast());
    QCOMPARE(id.text(), QStringLiteral("12"));
    // Stepping past row 12 empties the boxes instead of leaving the last row in them, and
    // moveFirst can still come back from there.
    parts.moveNext();
    QVERIFY(parts.eof());
    QCOMPARE(id.text(), QString());
    QVERIFY(parts.moveFirst());
    QCOMPARE(id.text(), QStringLiteral("1"));
  }

  void unknownTableIsReportedAsAnOpenFailure() {
    messages_.clear();
    RecordSource nothing(QStringLiteral("NO_SUCH_TABLE"));
    screensources::open(nullptr, {&nothing});
    QVERIFY(!nothing.isOpen());
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].contains(QStringLiteral("NO_SUCH_TABLE")));
    // A source that never opened reports eof, so a loop over it ends without reading a row.
    QVERIFY(nothing.eof());
  }
};

QTEST_MAIN(RecordSourceReadingTest)
#include "record_source_reading_qtest.moc"
