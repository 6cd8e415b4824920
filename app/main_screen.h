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
  // The constructor's steps, in order: the controls, the focus order, the buttons connected,
  // then the buttons of the first tab shown.
  void buildControls();
  void setFocusOrder();
  void connectButtons();
  // Shows the buttons of the tab in front; the buttons stand on the tab container itself, placed
  // from its top left corner with the tab strip included.
  void showButtonsOfTab(int tab);

  Screens& screens_;

  // The controls, each made under its object name ("Command1" and so on), which the focus order
  // and the tests go by.
  QLabel* titleLabel_ = nullptr;                  // Label1: "OSTREVAN"
  QLabel* subtitleLabel_ = nullptr;               // Label2
  QTabWidget* tabs_ = nullptr;                    // SSTab1
  QPushButton* newTestDataButton_ = nullptr;      // Command1: opens the selection screen
  QPushButton* lastCombinationButton_ = nullptr;  // Command2: opens Run Simulation
  QPushButton* partsButton_ = nullptr;            // Command3: "CREATE/EDIT PART"
  QPushButton* machinesButton_ = nullptr;         // Command4: "CREATE/EDIT MACHINE"
  QPushButton* cellsButton_ = nullptr;            // Command6: "CREATE/EDIT CELL"
  QPushButton* exitButton_ = nullptr;             // Command5: " EXIT"
};
