/*
 * Builds the window that writes the simulator's input files and starts the simulator. The
 * constructor sets up controls, focus order and connections before it creates and opens the two
 * record sources. Both working slots follow one path: cursorOf supplies a cursor, a plantrun
 * function does the work, and an error from either step arrives in the same Outcome and is shown
 * once. No cursor is kept between presses, so each press asks its source anew.
 */
#include "selection_screens/run_simulation_screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "forms/form_metrics.h"
#include "forms/messages.h"
#include "forms/screen_sources.h"
#include "plant_run/final_table_source.h"
#include "plant_run/plant_run.h"
#include "record_source/record_source.h"
#include "schema/schema_names.h"

namespace {

// Returning the argument with its type intact lets each member be assigned from a single creating
// and naming expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Passing the screen as parent leaves deletion to Qt; the returned pointer must not be deleted by
// hand.
RecordSource* hiddenSource(const char* table, const char* name, QWidget* screen) {
  auto* source = new RecordSource(QString::fromLatin1(table), screen);
  source->setObjectName(QString::fromLatin1(name));
  return source;
}

}  // namespace

// Qt::Window makes this a window of its own even under a parent. buildControls has to come first,
// because the two steps after it use the widget pointers, which are null until then.
RunSimulationScreen::RunSimulationScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Createtextfiles"));
  setWindowTitle(QStringLiteral("Run Simulation"));
  buildControls();
  setFocusOrder();
  connectButtons();
  openSources();
}

void RunSimulationScreen::buildControls() {
  titleLabel_ = named(new QLabel(QStringLiteral("Run Simulation"), this), "Label2");
  titleLabel_->setFont(form::font("Times New Roman", 24, true));
  titleLabel_->setAlignment(Qt::AlignCenter);
  form::place(titleLabel_, 216, 24, 401, 57);

  // The text is right-aligned so that it ends next to its box: the label stops at 144 + 337 = 481
  // and the box starts at 488, ending at 617 like the title.
  partCountLabel_ =
      named(new QLabel(QStringLiteral("Please enter the number of parts "), this), "Label1");
  partCountLabel_->setFont(form::font("Arial", 12, true));
  partCountLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form::place(partCountLabel_, 144, 112, 337, 33);

  partCountBox_ = named(new QLineEdit(this), "Text1");
  partCountBox_->setFont(form::font("Arial", 12));
  form::place(partCountBox_, 488, 112, 129, 33);

  createTextFilesButton_ =
      named(new QPushButton(QStringLiteral("CREATE TEXT FILES"), this), "Command1");
  createTextFilesButton_->setFont(form::font("Arial", 12, true));
  form::place(createTextFilesButton_, 280, 184, 273, 49);

  runSimulationButton_ = named(new QPushButton(QStringLiteral("RUN SIMULATION"), this), "Command3");
  runSimulationButton_->setFont(form::font("Arial", 18, true));
  form::place(runSimulationButton_, 240, 256, 353, 89);

  cancelButton_ = named(new QPushButton(QStringLiteral("CANCEL"), this), "Command2");
  cancelButton_->setFont(form::font("Arial", 12, true));
  form::place(cancelButton_, 280, 368, 273, 49);
}

// The calls must run from first to last, as each one places its second widget directly after its
// first.
void RunSimulationScreen::setFocusOrder() {
  setTabOrder(partCountBox_, createTextFilesButton_);
  setTabOrder(createTextFilesButton_, runSimulationButton_);
  setTabOrder(runSimulationButton_, cancelButton_);
}

// Each button is connected once, here; calling this a second time would make every press run its
// slot twice.
void RunSimulationScreen::connectButtons() {
  connect(createTextFilesButton_, &QPushButton::clicked, this,
          &RunSimulationScreen::createTextFiles);
  connect(runSimulationButton_, &QPushButton::clicked, this, &RunSimulationScreen::runSimulation);
  connect(cancelButton_, &QPushButton::clicked, this, &RunSimulationScreen::cancel);
}

void RunSimulationScreen::openSources() {
  // Both members are set before the open call and stay set even if opening fails, so cursorOf can
  // safely be given either one later.
  runTableSource_ = hiddenSource(schema::kFinal, "Data1", this);
  machineSource_ = hiddenSource(schema::kMachine, "Data3", this);
  screensources::open(this, {runTableSource_, machineSource_});
}

// Runs for cancel, for a successful start and when the user closes the window, so the sources need
// no closing elsewhere.
void RunSimulationScreen::closeEvent(QCloseEvent* event) {
  screensources::close(this, {runTableSource_, machineSource_});
  event->accept();
}

// A hidden source that failed to open with the screen is opened again, so that a file put right
// meanwhile is picked up at the next press; its cursor, or why the table cannot be read.
Outcome<jet::Cursor*> RunSimulationScreen::cursorOf(RecordSource& source) {
  // The second test runs only for a source that is not open, and a failed open() becomes a
  // readable message built from the table's name and the error.
  if (!source.isOpen() && !source.open())
    return finaltable::readFailure(source.table(), source.errorText());
  return source.cursor();
}

// Writes the input files of every part type of FINAL; says nothing when all went well.
void RunSimulationScreen::createTextFiles() {
  const Outcome<jet::Cursor*> final = cursorOf(*runTableSource_);
  const Outcome<QStringList> written =
      final ? plantrun::createTextFiles(**final)
            : fail(final.message() + QStringLiteral(" No input file was written."));
  if (!written) messages::show(this, written.message());
}

// Gathers the command line, starts "clear" and then the simulator, and closes the screen.
void RunSimulationScreen::runSimulation() {
  const Outcome<jet::Cursor*> final = cursorOf(*runTableSource_);
  const Outcome<simcommand::Command> command =
      final ? plantrun::simulatorCommand(
                  **final, [this] { return cursorOf(*machineSource_); }, partCountBox_->text())
            : fail(final.message() + QStringLiteral(" Nothing was started."));
  if (!command) {
    messages::show(this, command.message());
    return;
  }
  // Nothing is started before this point, so a refused command returns above without having
  // launched a program.
  const Outcome<std::vector<qint64>> started = plantrun::startSimulator(*command);
  if (!started) {
    messages::show(this, started.message());
    return;
  }
  close();
}

void RunSimulationScreen::cancel() { close(); }
