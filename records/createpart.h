// The part screen: browse, add and edit parts, and enter the process plan steps of a new part.
//
// Four lists under the part's fields show the steps stored for the part ID that Text1 holds,
// refilled on every change of Text1. "Add New" opens the step entry and greys Data1's bar until
// "DONE", which writes the entered steps under the part ID then typed.
#pragma once

#include <QWidget>

#include "base/outcome.h"
#include "records/pending_steps.h"
#include "records/step_list.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class RecordEditingPattern;
class RecordSource;

class PartScreen : public QWidget {
  Q_OBJECT

 public:
  explicit PartScreen(QWidget* parent = nullptr);

  // The steps entered since edit mode began and not yet written.
  const PendingSteps& pendingSteps() const { return pending_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void refillStepLists();
  void enterEditMode(bool newRecord);
  void addStep();

 private:
  bool writeSteps();
  Outcome<> storePendingSteps();
  void showStepEntry(bool shown);

  RecordEditingPattern* pattern_;
  RecordSource* pps;
  PendingSteps pending_;
  StepTableCopy steps_;  // the stored steps in memory, read again after any save

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLineEdit* Text1;       // PART_ID
  QLineEdit* Text2;       // PART_DESCRIPTION
  QLineEdit* Text3;       // process plan ID of a new step
  QLineEdit* Text4;       // operation number
  QLineEdit* Text5;       // machine ID
  QLineEdit* Text6;       // machine time
  QPushButton* Command5;  // "Add Step"
  QListView* List1;
  QListView* List2;
  QListView* List3;
  QListView* List4;
};
