// Takes the README's pictures of the Part Mix Experiment window on the demo plant: running,
// finished, stopped, and with combinations the simulator refuses. The window is drawn by Qt
// (QWidget::grab) on whatever platform runs it (offscreen or Xvfb).
// Usage: ostrevan-part-mix-screenshots FOLDER   (writes part-mix-<state>.png into FOLDER)
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <functional>

#include "app/screens.h"
#include "base/paths.h"
#include "experiment/window/part_mix_window.h"
#include "forms/navigation_bar.h"
#include "jet/database.h"
#include "selection_screens/cell_selection_screen.h"
#include "tools/demo_database.h"

namespace {

// Lets the window work until `done` holds (at most a minute).
bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  QCoreApplication::processEvents();
  return true;
}

template <typename T>
T* control(QWidget* w, const char* name) {
  return w->findChild<T*>(QString::fromLatin1(name));
}

void click(QWidget* w, const char* name) { control<QPushButton>(w, name)->click(); }

bool save(QWidget* window, const QString& folder, const char* state) {
  QCoreApplication::processEvents();
  const QString path = folder + QStringLiteral("/part-mix-%1.png").arg(QString::fromLatin1(state));
  const bool saved = window->grab().save(path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

QString status(QWidget* window) { return control<QLabel>(window, "status")->text(); }

// Gives machine `machine` of the demo plant a failure rate the simulator refuses.
bool refuseMachine(const std::string& database, int machine) {
  auto db = jet::Database::Open(database, jet::OpenMode::kReadWrite);
  if (!db.ok()) return false;
  auto cursor = (*db)->OpenCursor("MACHINE");
  if (!cursor.ok()) return false;
  jet::Cursor& c = **cursor;
  const int id = c.table().ColumnIndex("MACHINE_ID");
  for (jet::Status s = c.MoveFirst(); s.ok() && !c.at_end(); s = c.MoveNext()) {
    auto value = c.Get(id);
    if (value.ok() && value->int_value() == machine)
      return (*db)->Update("MACHINE", c.row_id(), {{"Failure_rate", jet::Value::Double(-0.5)}}).ok();
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: ostrevan-part-mix-screenshots FOLDER\n");
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QTemporaryDir drive;
  paths::setDriveRoot(drive.path());
  const std::string database = paths::localPath(QString::fromLatin1(paths::kDatabase)).toStdString();
  if (!demo::CreateDemoDatabase(database, false).ok()) return 1;

  Screens screens;
  CellSelectionScreen* screen = screens.openCellSelection();
  for (int i = 0; i < 3; ++i) screen->findChild<NavigationBar*>()->nextButton()->click();  // cell 4
  click(screen, "Command1");
  const auto openWindow = [&]() -> PartMixWindow* {
    click(screen, "ComparePartMixes");
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<PartMixWindow*>(w); window && w->isVisible()) {
        window->resize(1280, 900);
        control<QSpinBox>(window, "fewestTypes")->setValue(2);
        control<QSpinBox>(window, "mostTypes")->setValue(3);
        return window;
      }
    }
    return nullptr;
  };
  PartMixWindow* window = openWindow();
  if (!window) return 1;
  bool ok = true;

  // Finished.
  control<QSpinBox>(window, "replications")->setValue(10);
  control<QLineEdit>(window, "parts")->setText(QStringLiteral("1000"));
  click(window, "run");
  ok = waitFor([&] { return window->results() != nullptr; }) && ok;
  ok = save(window, folder, "finished") && ok;

  // Running, then stopped part way.
  control<QSpinBox>(window, "replications")->setValue(300);
  control<QLineEdit>(window, "parts")->setText(QStringLiteral("30000"));
  click(window, "run");
  ok = waitFor([&] { return control<QProgressBar>(window, "progress")->value() >= 200; }) && ok;
  ok = save(window, folder, "running") && ok;
  click(window, "stop");
  ok = waitFor([&] { return window->results() != nullptr; }) && ok;
  ok = save(window, folder, "stopped") && ok;

  // Machine 8 gets a failure rate the simulator refuses: the combinations that use it fail.
  ok = refuseMachine(database, 8) && ok;
  control<QSpinBox>(window, "replications")->setValue(5);
  control<QLineEdit>(window, "parts")->setText(QStringLiteral("1000"));
  click(window, "run");
  ok = waitFor([&] { return window->results() != nullptr; }) && ok;
  ok = save(window, folder, "failed") && ok;
  std::printf("%s\n", qPrintable(status(window)));
  window->close();
  screen->close();
  return ok ? 0 : 1;
}
