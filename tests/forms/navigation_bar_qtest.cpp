// The navigation bar driven by clicks: it stops at the first and last record, is greyed and
// unusable while its source is disabled, and writes typed text by moving.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "forms/messages.h"
#include "forms/navigation_bar.h"
#include "record_source/record_source.h"
#include "schema/schema_names.h"
#include "support/plant_database.h"

// Clicks the bar's buttons over a table of three machines, M1 to M3, and checks the bound line
// edit and the stored names. The bar moves the record source, which fills the line edit and writes
// back what was typed there. Qt Test calls init() before and cleanup() after each test slot, so
// every test starts with a new database at the first record. Messages meant for the user are
// collected in a list instead.
class NavigationBarTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<PlantDatabase> db_;
  std::unique_ptr<QWidget> screen_;
  // This and the next two are made anew by init() with screen_ as their parent; they are not
  // deleted here and must not be used once cleanup() has reset it.
  QLineEdit* name_ = nullptr;
  RecordSource* source_ = nullptr;
  NavigationBar* bar_ = nullptr;
  QStringList messages_;

  void click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Reads the table rather than the line edit, so a test sees what was really written.
  QStringList names() const {
    const auto v = db_->columnText(schema::kMachine, schema::kMachineName);
    return QStringList(v.begin(), v.end());
  }

 private slots:
  void init() {
    messages_.clear();
    messages::setSink([this](const QString& text) { messages_ << text; });
    db_ = std::make_unique<PlantDatabase>();
    for (int i = 1; i <= 3; ++i)
      db_->insert(schema::kMachine,
                  {{schema::kMachineId, jet::Value::Int(i)},
                   {schema::kMachineName, jet::Value::Text(std::string("M").append(std::to_string(i)))}});
    QVERIFY2(db_->ok(), db_->error().c_str());
    screen_ = std::make_unique<QWidget>();
    name_ = new QLineEdit(screen_.get());
    source_ = new RecordSource(QString::fromLatin1(schema::kMachine), screen_.get());
    source_->bind(name_, QString::fromLatin1(schema::kMachineName));
    bar_ = new NavigationBar(source_, QStringLiteral("Machine Table"), screen_.get());
    bar_->setGeometry(232, 336, 257, 41);
    screen_->resize(600, 400);
    // Without this the buttons would not count as visible, since isVisible() also needs every
    // parent to be shown.
    screen_->show();
    // Opened last, when the line edit is already bound and can receive the first record.
    QVERIFY(source_->open());
  }
  void cleanup() {
    // The screen goes first, with the widgets and the source on it, while the database still
    // exists.
    screen_.reset();
    db_.reset();
    // The sink captured this test object, so it is taken out again after each test.
    messages::setSink({});
  }

  void offersOnlyTheFourMovesAndTheCaption() {
    QCOMPARE(bar_->findChildren<QAbstractButton*>().size(), 4);
    QCOMPARE(bar_->caption(), QStringLiteral("Machine Table"));
    QCOMPARE(bar_->findChild<QLabel*>()->text(), QStringLiteral("Machine Table"));
    for (QToolButton* b :
         {bar_->firstButton(), bar_->previousButton(), bar_->nextButton(), bar_->lastButton()}) {
      QVERIFY(b->isVisible());
      // right() is x + width - 1, the button's last pixel column, so in a bar 257 wide it may be
      // 256 at most.
      QVERIFY(b->width() > 0 && b->geometry().right() < bar_->width());
    }
  }

  void stopsAtTheFirstAndTheLastRecord() {
    QCOMPARE(name_->text(), QStringLiteral("M1"));
    click(bar_->previousButton());
    QCOMPARE(name_->text(), QStringLiteral("M1"));
    QVERIFY(!source_->eof());
    click(bar_->nextButton());
    click(bar_->nextButton());
    QCOMPARE(name_->text(), QStringLiteral("M3"));
    // A third step from M1 would lead past M3; the bar has to stay on the record and not leave the
    // source at its end.
    click(bar_->nextButton());
    QCOMPARE(name_->text(), QStringLiteral("M3"));
    QVERIFY(!source_->eof());
    click(bar_->firstButton());
    QCOMPARE(name_->text(), QStringLiteral("M1"));
    click(bar_->lastButton());
    QCOMPARE(name_->text(), QStringLiteral("M3"));
  }

  void isGreyedAndUnusableWhileDisabled() {
    source_->setEnabled(false);
    QVERIFY(!bar_->isEnabled());
    for (QToolButton* b : {bar_->firstButton(), bar_->nextButton(), bar_->lastButton()}) {
      QVERIFY(!b->isEnabled());
      click(b);
    }
    QCOMPARE(name_->text(), QStringLiteral("M1"));
    source_->setEnabled(true);
    QVERIFY(bar_->isEnabled());
    // Reaching M2 shows that the source kept its place at M1 while it was disabled.
    click(bar_->nextButton());
    QCOMPARE(name_->text(), QStringLiteral("M2"));
  }

  // Moving by the bar writes what was typed; a typed new record is stored after the others and
  // stays current, an untouched one is dropped.
  void movingWritesTypedText() {
    // Selecting first makes the typed text replace M1 instead of being added to it.
    name_->selectAll();
    QTest::keyClicks(name_, "Lathe");
    click(bar_->nextButton());
    QCOMPARE(names(), QStringList({"Lathe", "M2", "M3"}));

    source_->addNew();
    click(bar_->previousButton());
    QCOMPARE(names().size(), 3);

    source_->addNew();
    QTest::keyClicks(name_, "Saw");
    // Nothing follows the new record, so this click stores it and stays on it.
    click(bar_->nextButton());
    QCOMPARE(names(), QStringList({"Lathe", "M2", "M3", "Saw"}));
    QCOMPARE(name_->text(), QStringLiteral("Saw"));
    click(bar_->previousButton());
    QCOMPARE(name_->text(), QStringLiteral("M3"));
    QVERIFY(messages_.isEmpty());
  }

  // After a deletion the bar goes on from where the deleted record stood.
  void movesOnFromADeletedRecord() {
    click(bar_->nextButton());
    // Removes M2. The line edit stays empty until the next move, which leads to M3, the record
    // that followed.
    QVERIFY(source_->deleteCurrent());
    QCOMPARE(name_->text(), QString());
    click(bar_->nextButton());
    QCOMPARE(name_->text(), QStringLiteral("M3"));
    QVERIFY(source_->deleteCurrent());
    click(bar_->nextButton());  // nothing followed: the last record
    QCOMPARE(name_->text(), QStringLiteral("M1"));
  }
};

QTEST_MAIN(NavigationBarTest)
#include "navigation_bar_qtest.moc"
