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
  RecordEditingPattern* pattern_;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* Text1;  // MACHINE_ID
  QLineEdit* Text2;  // MACHINE_NAME
  QLineEdit* Text3;  // MACHINE_DESCRIPTION
  QLineEdit* Text4;  // MACHINE_TIME
};
