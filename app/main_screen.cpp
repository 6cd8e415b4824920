#include "app/main_screen.h"

#include <QLabel>
#include <QTabWidget>

#include "app/screens.h"
#include "app/wrapping_button.h"
#include "forms/form_metrics.h"

namespace {

constexpr int kRunSimulationTab = 0;
constexpr int kRecordsTab = 1;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, bool wraps) {
  QPushButton* button =
      wraps ? new WrappingButton(caption, parent) : new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  // Enter clicks the button that has the focus, as the space bar does.
  button->setAutoDefault(true);
  return button;
}

}  // namespace

MainScreen::MainScreen(Screens& screens, QWidget* parent)
    : QWidget(parent, Qt::Window), screens_(screens) {
  setObjectName(QStringLiteral("mainscreen"));
  setWindowTitle(QStringLiteral("Ostrevan-Sim Main Screen"));
  buildControls();
  setFocusOrder();
  connectButtons();
  showButtonsOfTab(kRunSimulationTab);
}

void MainScreen::connectButtons() {
  connect(tabs_, &QTabWidget::currentChanged, this, &MainScreen::showButtonsOfTab);
  connect(newTestDataButton_, &QPushButton::clicked, this,
          [this] { screens_.openCellSelection(); });
  connect(lastCombinationButton_, &QPushButton::clicked, this,
          [this] { screens_.openRunSimulation(); });
  connect(partsButton_, &QPushButton::clicked, this, [this] { screens_.openParts(); });
  connect(machinesButton_, &QPushButton::clicked, this, [this] { screens_.openMachines(); });
  connect(cellsButton_, &QPushButton::clicked, this, [this] { screens_.openCells(); });
  connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);
}

void MainScreen::buildControls() {
  const QFont title = form::font("Times New Roman", 24, true, true);

  titleLabel_ = new QLabel(QStringLiteral("OSTREVAN"), this);
  titleLabel_->setObjectName(QStringLiteral("Label1"));
  titleLabel_->setFont(title);
  form::placeLabel(titleLabel_, 208, 32, 633, 57);

  subtitleLabel_ = new QLabel(QStringLiteral("SIMULATION (OstrevanSim) V1.0"), this);
  subtitleLabel_->setObjectName(QStringLiteral("Label2"));
  subtitleLabel_->setFont(title);
  form::placeLabel(subtitleLabel_, 328, 72, 425, 49);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTab1"));
  tabs_->addTab(new QWidget, QStringLiteral("RUN SIMULATION"));
  tabs_->addTab(new QWidget, QStringLiteral("ADD/CHANGE PART,MACHINE,CELL INFO"));
  tabs_->setCurrentIndex(kRunSimulationTab);
  form::place(tabs_, 208, 160, 593, 329);

  const QFont runFont = form::font("Times New Roman", 14.25, true, true);
  newTestDataButton_ = makeButton(tabs_, "Command1",
                                  QStringLiteral("CREATE NEW TEST DATA AND RUN SIMULATION"), true);
  newTestDataButton_->setFont(runFont);
  form::place(newTestDataButton_, 72, 88, 185, 169);

  lastCombinationButton_ = makeButton(
      tabs_, "Command2",
      QStringLiteral("RUN SIMULATION FOR LAST CELL COMBINATION (OR) MANUAL TEXT FILE INPUT"), true);
  lastCombinationButton_->setFont(runFont);
  form::place(lastCombinationButton_, 328, 88, 177, 169);

  const QFont recordFont = form::font("Times New Roman", 12, true);
  partsButton_ = makeButton(tabs_, "Command3", QStringLiteral("CREATE/EDIT PART"), true);
  partsButton_->setFont(recordFont);
  form::place(partsButton_, 32, 112, 137, 113);

  machinesButton_ = makeButton(tabs_, "Command4", QStringLiteral("CREATE/EDIT MACHINE"), true);
  machinesButton_->setFont(recordFont);
  form::place(machinesButton_, 208, 112, 145, 113);

  cellsButton_ = makeButton(tabs_, "Command6", QStringLiteral("CREATE/EDIT CELL"), true);
  cellsButton_->setFont(recordFont);
  form::place(cellsButton_, 408, 112, 145, 113);

  exitButton_ = makeButton(this, "Command5", QStringLiteral(" EXIT"), false);
  exitButton_->setFont(form::font("Arial", 18, true));
  form::place(exitButton_, 352, 576, 321, 49);
}

void MainScreen::setFocusOrder() {
  titleLabel_->setFocusPolicy(Qt::NoFocus);
  subtitleLabel_->setFocusPolicy(Qt::NoFocus);
  QWidget::setTabOrder(exitButton_, tabs_);
  QWidget::setTabOrder(tabs_, newTestDataButton_);
  QWidget::setTabOrder(newTestDataButton_, lastCombinationButton_);
  QWidget::setTabOrder(lastCombinationButton_, partsButton_);
  QWidget::setTabOrder(partsButton_, machinesButton_);
  QWidget::setTabOrder(machinesButton_, cellsButton_);
  // The screen opens with the focus on " EXIT".
  exitButton_->setFocus(Qt::OtherFocusReason);
  setFocusProxy(nullptr);
}

void MainScreen::showButtonsOfTab(int tab) {
  for (QPushButton* button : {newTestDataButton_, lastCombinationButton_}) {
    button->setVisible(tab == kRunSimulationTab);
    button->raise();
  }
  for (QPushButton* button : {partsButton_, machinesButton_, cellsButton_}) {
    button->setVisible(tab == kRecordsTab);
    button->raise();
  }
}
