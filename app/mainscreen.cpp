#include "app/mainscreen.h"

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
  connect(SSTab1, &QTabWidget::currentChanged, this, &MainScreen::showButtonsOfTab);
  showButtonsOfTab(kRunSimulationTab);

  connect(Command1, &QPushButton::clicked, this, [this] { screens_.openCellSelection(); });
  connect(Command2, &QPushButton::clicked, this, [this] { screens_.openRunSimulation(); });
  connect(Command3, &QPushButton::clicked, this, [this] { screens_.openParts(); });
  connect(Command4, &QPushButton::clicked, this, [this] { screens_.openMachines(); });
  connect(Command6, &QPushButton::clicked, this, [this] { screens_.openCells(); });
  connect(Command5, &QPushButton::clicked, this, &QWidget::close);
}

void MainScreen::buildControls() {
  const QFont title = form::font("Times New Roman", 24, true, true);

  Label1 = new QLabel(QStringLiteral("OSTREVAN"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(title);
  form::placeLabel(Label1, 208, 32, 633, 57);

  Label2 = new QLabel(QStringLiteral("SIMULATION (OstrevanSim) V1.0"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setFont(title);
  form::placeLabel(Label2, 328, 72, 425, 49);

  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->addTab(new QWidget, QStringLiteral("RUN SIMULATION"));
  SSTab1->addTab(new QWidget, QStringLiteral("ADD/CHANGE PART,MACHINE,CELL INFO"));
  SSTab1->setCurrentIndex(kRunSimulationTab);
  form::place(SSTab1, 208, 160, 593, 329);

  const QFont runFont = form::font("Times New Roman", 14.25, true, true);
  Command1 = makeButton(SSTab1, "Command1",
                        QStringLiteral("CREATE NEW TEST DATA AND RUN SIMULATION"), true);
  Command1->setFont(runFont);
  form::place(Command1, 72, 88, 185, 169);

  Command2 = makeButton(
      SSTab1, "Command2",
      QStringLiteral("RUN SIMULATION FOR LAST CELL COMBINATION (OR) MANUAL TEXT FILE INPUT"), true);
  Command2->setFont(runFont);
  form::place(Command2, 328, 88, 177, 169);

  const QFont recordFont = form::font("Times New Roman", 12, true);
  Command3 = makeButton(SSTab1, "Command3", QStringLiteral("CREATE/EDIT PART"), true);
  Command3->setFont(recordFont);
  form::place(Command3, 32, 112, 137, 113);

  Command4 = makeButton(SSTab1, "Command4", QStringLiteral("CREATE/EDIT MACHINE"), true);
  Command4->setFont(recordFont);
  form::place(Command4, 208, 112, 145, 113);

  Command6 = makeButton(SSTab1, "Command6", QStringLiteral("CREATE/EDIT CELL"), true);
  Command6->setFont(recordFont);
  form::place(Command6, 408, 112, 145, 113);

  Command5 = makeButton(this, "Command5", QStringLiteral(" EXIT"), false);
  Command5->setFont(form::font("Arial", 18, true));
  form::place(Command5, 352, 576, 321, 49);
}

void MainScreen::setFocusOrder() {
  Label1->setFocusPolicy(Qt::NoFocus);
  Label2->setFocusPolicy(Qt::NoFocus);
  QWidget::setTabOrder(Command5, SSTab1);
  QWidget::setTabOrder(SSTab1, Command1);
  QWidget::setTabOrder(Command1, Command2);
  QWidget::setTabOrder(Command2, Command3);
  QWidget::setTabOrder(Command3, Command4);
  QWidget::setTabOrder(Command4, Command6);
  // The screen opens with the focus on " EXIT".
  Command5->setFocus(Qt::OtherFocusReason);
  setFocusProxy(nullptr);
}

void MainScreen::showButtonsOfTab(int tab) {
  for (QPushButton* button : {Command1, Command2}) {
    button->setVisible(tab == kRunSimulationTab);
    button->raise();
  }
  for (QPushButton* button : {Command3, Command4, Command6}) {
    button->setVisible(tab == kRecordsTab);
    button->raise();
  }
}
