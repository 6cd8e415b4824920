/*
 * Builds the window that turns the run table into input files and starts the simulator. The
 * constructor makes the controls, then creates and opens two hidden record sources. A button press
 * gets its cursor through cursorOf, which retries a source that is not open, and hands it to the
 * plantrun functions that do the work. Failures travel back as an Outcome and end in a message
 * with the window still open; it closes itself only after a successful start or on cancel.
 */
#include "selection_screens/createtextfiles.h"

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

// Gives back the same pointer with its type kept, so creating and naming fit in one assignment.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The screen becomes the Qt parent and so deletes the source; the caller still has to open it.
RecordSource* hiddenSource(const char* table, const char* name, QWidget* screen) {
  auto* source = new RecordSource(QString::fromLatin1(table), screen);
  source->setObjectName(QString::fromLatin1(name));
  return source;
}

}  // namespace

RunSimulationScreen::RunSimulationScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Createtextfiles"));
  setWindowTitle(QStringLiteral("Run Simulation"));

  Label2 = named(new QLabel(QStringLiteral("Run Simulation"), this), "Label2");
  Label2->setFont(form::font("Times New Roman", 24, true));
  Label2->setAlignment(Qt::AlignCenter);
  // Title and buttons share one centre line: 216 + 401 / 2, 280 + 273 / 2 and 240 + 353 / 2 all
  // give 416.5. Changing a width means moving the left edge by half as much.
  form::place(Label2, 216, 24, 401, 57);

  Label1 = named(new QLabel(QStringLiteral("Please enter the number of parts "), this), "Label1");
  Label1->setFont(form::font("Arial", 12, true));
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form::place(Label1, 144, 112, 337, 33);

  Text1 = named(new QLineEdit(this), "Text1");
  Text1->setFont(form::font("Arial", 12));
  form::place(Text1, 488, 112, 129, 33);

  Command1 = named(new QPushButton(QStringLiteral("CREATE TEXT FILES"), this), "Command1");
  Command1->setFont(form::font("Arial", 12, true));
  form::place(Command1, 280, 184, 273, 49);

  Command3 = named(new QPushButton(QStringLiteral("RUN SIMULATION"), this), "Command3");
  Command3->setFont(form::font("Arial", 18, true));
  form::place(Command3, 240, 256, 353, 89);

  Command2 = named(new QPushButton(QStringLiteral("CANCEL"), this), "Command2");
  Command2->setFont(form::font("Arial", 12, true));
  form::place(Command2, 280, 368, 273, 49);

  // The focus follows the positions on screen from top to bottom, not the numbers in the names:
  // Command3 comes before Command2.
  setTabOrder(Text1, Command1);
  setTabOrder(Command1, Command3);
  setTabOrder(Command3, Command2);

  connect(Command1, &QPushButton::clicked, this, &RunSimulationScreen::createTextFiles);
  connect(Command3, &QPushButton::clicked, this, &RunSimulationScreen::runSimulation);
  connect(Command2, &QPushButton::clicked, this, &RunSimulationScreen::cancel);

  Data1 = hiddenSource(schema::kFinal, "Data1", this);
  Data3 = hiddenSource(schema::kMachine, "Data3", this);
  // A failure here does not stop the window from being built, as cursorOf tries again when a
  // button needs the table.
  screensources::open(this, {Data1, Data3});
}

void RunSimulationScreen::closeEvent(QCloseEvent* event) {
  // The sources are closed on every way out, since cancel and a successful start both go through
  // close(). Accepting the event then lets the window close.
  screensources::close(this, {Data1, Data3});
  event->accept();
}

// A hidden source that failed to open with the screen is opened again, so that a file put right
// meanwhile is picked up at the next press; its cursor, or why the table cannot be read.
Outcome<jet::Cursor*> RunSimulationScreen::cursorOf(RecordSource& source) {
  // An open source is used as it is; open() is called only if isOpen() is false.
  if (!source.isOpen() && !source.open())
    return finaltable::readFailure(source.table(), source.errorText());
  return source.cursor();
}

// Writes the input files of every part type of FINAL; says nothing when all went well.
void RunSimulationScreen::createTextFiles() {
  const Outcome<jet::Cursor*> final = cursorOf(*Data1);
  const Outcome<QStringList> written =
      final ? plantrun::createTextFiles(**final)
            : fail(final.message() + QStringLiteral(" No input file was written."));
  if (!written) messages::show(this, written.message());
}

// Gathers the command line, starts "clear" and then the simulator, and closes the screen.
void RunSimulationScreen::runSimulation() {
  const Outcome<jet::Cursor*> final = cursorOf(*Data1);
  const Outcome<simcommand::Command> command =
      final ? plantrun::simulatorCommand(
                  **final, [this] { return cursorOf(*Data3); }, Text1->text())
            : fail(final.message() + QStringLiteral(" Nothing was started."));
  if (!command) {
    messages::show(this, command.message());
    return;
  }
  const Outcome<std::vector<qint64>> started = plantrun::startSimulator(*command);
  if (!started) {
    messages::show(this, started.message());
    return;
  }
  // Reached only once the start succeeded; after either failure above, the typed number is still
  // there for another press.
  close();
}

void RunSimulationScreen::cancel() { close(); }
