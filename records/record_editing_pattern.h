// RecordEditingPattern: the way of working that the machine, part and cell screens share.
//
// A screen has a main record source, Data1, whose navigation bar stands on the screen, text
// boxes bound to Data1's fields, and four buttons: Command1 "Edit", Command2 "Add New",
// Command3 "Done" and Command4 "DONE". There are two modes, and the mode is nothing but what
// the controls show:
//
//   browse mode  bound boxes locked (read, select, copy; no typing); "Edit", "Add New", "Done"
//                shown, "DONE" hidden. The screen opens in it; "DONE" returns to it.
//   edit mode    bound boxes unlocked; only "DONE" shown. "Edit" enters it on the current
//                record, "Add New" on a new, empty record.
//
// "DONE" writes nothing: typing reaches the table only through Data1, when it leaves the
// record (its bar works in both modes) or closes with the screen; a new record nobody typed
// into is dropped. "Done" closes the screen.
//
// A screen extends the pattern by connecting to editModeEntered() and browseModeEntered(),
// which run right after the pattern's own steps, and places the controls itself.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QWidget;
class RecordSource;

class RecordEditingPattern : public QObject {
  Q_OBJECT

 public:
  // Creates Data1 on `table` with its navigation bar captioned `barCaption`, and the four
  // buttons, all children of `screen`. Call open() once the screen's controls exist.
  RecordEditingPattern(QWidget* screen, const QString& table, const QString& barCaption);

  RecordSource* source() const { return source_; }
  QWidget* navigationBar() const { return bar_; }
  QPushButton* editButton() const { return edit_; }      // Command1 "Edit"
  QPushButton* addNewButton() const { return addNew_; }  // Command2 "Add New"
  QPushButton* closeButton() const { return close_; }    // Command3 "Done"
  QPushButton* doneButton() const { return done_; }      // Command4 "DONE"

  // Binds `box` to `field` of Data1; the box is locked while the screen is in browse mode.
  void bind(QLineEdit* box, const QString& field);

  // Opens the screen's other record sources `before` (in that order), then Data1, each on its
  // first record, in browse mode; a failure is shown once over the screen.
  void open(std::vector<RecordSource*> before = {});
  // Closes the sources opened by open(): pending typing is written first, and a refusal, which
  // loses it, is shown. Data1 closes first. Screens call it from their closeEvent.
  void close();

  bool inEditMode() const { return editMode_; }

  // Work a screen does when "DONE" is clicked, before the pattern returns to browse mode. When
  // it returns false (it has told the user why), the screen stays in edit mode as it was.
  void setBeforeDone(std::function<bool()> work) { beforeDone_ = std::move(work); }

 signals:
  // After "Edit" (newRecord false) or "Add New" (true) has unlocked the boxes and swapped the
  // buttons.
  void editModeEntered(bool newRecord);
  // After "DONE" has locked the boxes and swapped the buttons back.
  void browseModeEntered();

 public slots:
  void edit();
  void addNew();
  void done();

 private:
  void setEditMode(bool on);

  QWidget* screen_;
  RecordSource* source_;
  QWidget* bar_;
  QPushButton* edit_;
  QPushButton* addNew_;
  QPushButton* close_;
  QPushButton* done_;
  QVector<QLineEdit*> boxes_;
  std::vector<RecordSource*> sources_;  // opened by open(), Data1 last
  bool editMode_ = false;
  std::function<bool()> beforeDone_;
};
