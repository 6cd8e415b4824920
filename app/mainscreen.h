// The main screen: the program's first window and the hub from which every other screen opens.
// It holds no data and touches no table.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class Screens;

class MainScreen : public QWidget {
  Q_OBJECT

 public:
  explicit MainScreen(Screens& screens, QWidget* parent = nullptr);

 private:
  void buildControls();
  void setFocusOrder();
  // Shows the buttons of the tab in front; the buttons stand on the tab container itself, placed
  // from its top left corner with the tab strip included.
  void showButtonsOfTab(int tab);

  Screens& screens_;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QTabWidget* SSTab1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command6 = nullptr;
  QPushButton* Command5 = nullptr;
};
