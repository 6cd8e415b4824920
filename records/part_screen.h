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
  // The constructor's steps, in order: the controls, the record editing pattern on PART with the
  // boxes it binds, the focus order, then the record sources opened and the signals connected.
  void buildControls();
  void setUpRecordEditing();
  void setFocusOrder();
  void openSources();

  bool writeSteps();
  Outcome<> storePendingSteps();
  void showStepEntry(bool shown);

  RecordEditingPattern* pattern_;
  RecordSource* stepSource_;  // pps, on PROCESS_PLAN_STEP
  PendingSteps pending_;
  StepTableCopy steps_;  // the stored steps in memory, read again after any save

  // The controls, each made under its object name ("Text1" and so on), which the focus order
  // and the tests go by.
  QLabel* titleLabel_;           // Label1
  QLabel* partIdLabel_;          // Label2
  QLabel* descriptionLabel_;     // Label3
  QLabel* stepListsLabel_;       // Label4, above the four step lists
  QLabel* stepEntryLabel_;       // Label5, above the step entry boxes
  QLabel* machineTimeLabel_;     // Label6
  QLineEdit* partIdBox_;         // Text1: PART_ID
  QLineEdit* descriptionBox_;    // Text2: PART_DESCRIPTION
  QLineEdit* stepPlanBox_;       // Text3: process plan ID of a new step
  QLineEdit* stepOperationBox_;  // Text4: operation number
  QLineEdit* stepMachineBox_;    // Text5: machine ID
  QLineEdit* stepTimeBox_;       // Text6: machine time
  QPushButton* addStepButton_;   // Command5: "Add Step"
  QListView* planList_;          // List1: the stored steps' process plan IDs
  QListView* operationList_;     // List2: their operations
  QListView* machineList_;       // List3: their machines
  QListView* machineTimeList_;   // List4: their machine times
};
