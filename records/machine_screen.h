// The machine screen: browse, add and edit machines, the record editing pattern with nothing
// added. The machine's failure rate has no field here; no screen edits it.
#pragma once

#include <QWidget>

class QCloseEvent;
class QLabel;
class QLineEdit;
class RecordEditingPattern;

class MachineScreen : public QWidget {
  Q_OBJECT

 public:
  explicit MachineScreen(QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The constructor's steps, in order: the controls, the record editing pattern on MACHINE with
  // the boxes it binds, the focus order, then the record source opened.
  void buildControls();
  void setUpRecordEditing();
  void setFocusOrder();

  RecordEditingPattern* pattern_ = nullptr;

  // The controls, each made under its object name ("Text1" and so on), which the focus order
  // and the tests go by.
  QLabel* titleLabel_ = nullptr;         // Label1
  QLabel* machineIdLabel_ = nullptr;     // Label2
  QLabel* nameLabel_ = nullptr;          // Label3
  QLabel* descriptionLabel_ = nullptr;   // Label4
  QLabel* machineTimeLabel_ = nullptr;   // Label5
  QLineEdit* machineIdBox_ = nullptr;    // Text1: MACHINE_ID
  QLineEdit* nameBox_ = nullptr;         // Text2: MACHINE_NAME
  QLineEdit* descriptionBox_ = nullptr;  // Text3: MACHINE_DESCRIPTION
  QLineEdit* machineTimeBox_ = nullptr;  // Text4: MACHINE_TIME
};
