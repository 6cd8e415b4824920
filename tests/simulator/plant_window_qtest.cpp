// The run's window, offscreen: what it shows of a finished run is what plantresults.json says;
// a run that cannot be simulated, one with nothing to simulate and a stopped one say so.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <sstream>
#include <thread>

#include "simulator/chart_style.h"
#include "simulator/input_files.h"
#include "simulator/number_text.h"
#include "simulator/plant_folder.h"
#include "simulator/programs.h"
#include "simulator/simulation.h"
#include "simulator/window/gantt_view.h"
#include "simulator/window/plant_window.h"
#include "simulator/window/results_view.h"
#include "simulator/window/window_watcher.h"

using namespace simulator;

namespace {

void writeTwoTypes(const simulator::testing::PlantFolder& folder) {
  folder.writePartType(1, "10,0,11,1,12,2,13,4,99,0", "10,11,5,11,12,7,12,13,3,13,99,10");
  folder.writePartType(2, "10,0,11,1,12,4,13,2,14,4,99,0",
                       "10,11,5,11,12,7,12,99,10,10,13,4,13,14,6,14,99,10");
}

QJsonObject json(const simulator::testing::PlantFolder& folder) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(folder.read("plantresults.json")))
      .object();
}

// A shown figure: its value is the JSON's (null where undefined), its text the value for people.
void compare(const ShownNumber& shown, const QJsonValue& expected, const char* what) {
  if (expected.isNull()) {
    QVERIFY2(std::isnan(shown.value), what);
    return;
  }
  QCOMPARE(shown.value, expected.toDouble());
  Q_UNUSED(what);
}

QString cell(QTableWidget* table, int row, int column) { return table->item(row, column)->text(); }

}  // namespace

class PlantWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void aFinishedRunShowsTheFiguresOfItsResultFiles() {
    simulator::testing::PlantFolder folder;
    writeTwoTypes(folder);
    folder.writePartType(3, "10,0,99,0", "");
    WindowWatcher watcher;
    std::ostringstream errors;
    QCOMPARE(runPlant({folder.dir(), "3", "3", "2000", "0.01", "", "0,05"}, errors, &watcher), 0);
    const RunState state = watcher.state();
    QCOMPARE(state.phase, RunPhase::Finished);
    QCOMPARE(watcher.control().finished.load(), 2000);

    const QJsonObject expected = json(folder);
    const ResultsView view = resultsView(state.description, *state.results, state.seconds);
    QCOMPARE(view.figures.size(), 3u);
    compare(view.figures[0].second, expected["makespan"], "makespan");
    compare(view.figures[1].second, expected["partsFinished"], "parts");
    compare(view.figures[2].second, expected["throughput"], "throughput");
    QCOMPARE(view.figures[0].second.text, readableText(expected["makespan"].toDouble()));
    const QJsonArray types = expected["partTypes"].toArray();
    QCOMPARE(view.partTypes.rows.size(), 3u);
    for (int k = 0; k < 2; ++k) {
      const QJsonObject type = types[k].toObject();
      compare(view.partTypes.rows[k][1], type["finished"], "finished");
      compare(view.partTypes.rows[k][2], type["meanFlowTime"], "mean flow time");
      compare(view.partTypes.rows[k][3], type["maxFlowTime"], "max flow time");
    }
    QCOMPARE(view.partTypes.rows[2][1].text, std::string("left out: no steps"));
    const QJsonArray machines = expected["machines"].toArray();
    QCOMPARE(view.machines.rows.size(), 3u);
    for (int m = 0; m < 3; ++m) {
      const QJsonObject machine = machines[m].toObject();
      compare(view.machines.rows[m][2], machine["steps"], "steps");
      compare(view.machines.rows[m][3], machine["workingTime"], "working time");
      compare(view.machines.rows[m][4], machine["utilisation"], "utilisation");
      compare(view.machines.rows[m][5], machine["breakdowns"], "breakdowns");
      compare(view.machines.rows[m][6], machine["repairTime"], "repair time");
      QCOMPARE(view.utilisation[m], machine["utilisation"].toDouble());
    }
    QCOMPARE(view.machines.rows[1][1].text, std::string("none"));
    QVERIFY(view.machines.rows[2][5].value > 0);  // machine 3 breaks down at 0.05

    // The window shows the same texts, with the notes, and the result files.
    PlantWindow window(watcher, false);
    window.show();
    window.refresh();
    auto* heading = window.findChild<QLabel*>("heading");
    QVERIFY(heading->text().startsWith("Finished: 2000 parts"));
    auto* tabs = window.findChild<QTabWidget*>("tabs");
    QVERIFY(tabs->isTabEnabled(1) && tabs->isTabEnabled(2));
    auto* machineTable = window.findChild<QTableWidget*>("machines");
    for (int m = 0; m < 3; ++m) {
      for (int c = 0; c < 7; ++c)
        QCOMPARE(cell(machineTable, m, c), QString::fromStdString(view.machines.rows[m][c].text));
    }
    QCOMPARE(cell(window.findChild<QTableWidget*>("partTypes"), 0, 2),
             QString::fromStdString(view.partTypes.rows[0][2].text));
    const QString notes = window.findChild<QLabel*>("notes")->text();
    QVERIFY2(notes.contains("Machine 2 had no failure rate and never broke down."),
             qPrintable(notes));
    QVERIFY2(
        notes.contains("Part type 3 has no steps (partprocessplan3.txt is empty) and was left out"),
        qPrintable(notes));
    auto* written = window.findChild<QListWidget*>("written");
    QCOMPARE(written->count(), 4);
    QVERIFY(written->item(1)->text().endsWith("plantresults.json"));
    QVERIFY(!window.findChild<QPushButton*>("stop")->isEnabled());

    // The Gantt chart starts on the whole run and zooms within its limits.
    auto* gantt = window.findChild<GanttView*>("gantt");
    tabs->setCurrentIndex(2);
    QVERIFY(!gantt->grab().isNull());
    const double whole = gantt->pixelsPerUnit();
    QVERIFY(!gantt->horizontalScrollBar()->isVisible());
    gantt->zoomBy(4);
    QCOMPARE(gantt->pixelsPerUnit(), 4 * whole);
    // Zoomed in, the scroll bar shows and moves along the run.
    QTRY_VERIFY(gantt->horizontalScrollBar()->isVisible());
    QVERIFY(gantt->horizontalScrollBar()->maximum() > 0);
    gantt->horizontalScrollBar()->setValue(gantt->horizontalScrollBar()->maximum());
    QVERIFY(gantt->visibleStart() > 0);
    gantt->zoomBy(0.001);
    QCOMPARE(gantt->pixelsPerUnit(), whole);
    QCOMPARE(gantt->visibleStart(), 0.0);
    QTRY_VERIFY(!gantt->horizontalScrollBar()->isVisible());
  }

  // "Open folder" and a double click on a file ask the desktop by the full path, also for a
  // folder given relative to where plant was started, and say so when the desktop cannot.
  void openFolderWorksForARelativeFolderAndSaysWhenItCannot() {
    simulator::testing::PlantFolder folder;
    writeTwoTypes(folder);
    const QString started = QDir::currentPath();
    const QFileInfo place(QString::fromStdString(folder.dir()).chopped(1));
    QVERIFY(QDir::setCurrent(place.absolutePath()));
    const QString relative = place.fileName() + QStringLiteral("/");
    WindowWatcher watcher;
    std::ostringstream errors;
    QCOMPARE(runPlant({relative.toStdString(), "2", "3", "50", "0", "0", "0"}, errors, &watcher),
             0);
    PlantWindow window(watcher, false);
    window.show();
    window.refresh();

    QList<QUrl> asked;
    bool opens = true;
    PlantWindow::setDesktopOpener([&](const QUrl& url) {
      asked << url;
      return opens;
    });
    auto* open = window.findChild<QPushButton*>("openFolder");
    auto* problem = window.findChild<QLabel*>("openProblem");
    window.findChild<QTabWidget*>("tabs")->setCurrentIndex(0);
    QVERIFY(open->isEnabled());
    open->click();
    QCOMPARE(asked.size(), 1);
    const QString full = QDir::cleanPath(QDir::current().absoluteFilePath(relative));
    QCOMPARE(asked[0].toLocalFile(), full);
    QVERIFY(QFileInfo(asked[0].toLocalFile()).isDir());
    QVERIFY(!problem->isVisible());

    opens = false;
    auto* written = window.findChild<QListWidget*>("written");
    emit written->itemDoubleClicked(written->item(0));
    QCOMPARE(asked.size(), 2);
    QVERIFY(QFileInfo(asked[1].toLocalFile()).isFile());
    QVERIFY(QFileInfo(asked[1].toLocalFile()).isAbsolute());
    QVERIFY(problem->isVisible());
    QVERIFY2(problem->text().contains(QStringLiteral("could not open")) &&
                 problem->text().contains(QDir::toNativeSeparators(asked[1].toLocalFile())),
             qPrintable(problem->text()));
    opens = true;
    open->click();
    QVERIFY(!problem->isVisible());

    PlantWindow::setDesktopOpener({});
    QDir::setCurrent(started);
  }

  // Past its bars the chart draws the whole run's summary, at every zoom and up to the run's end.
  void theGanttChartDrawsTheSummaryPastItsBars() {
    Cell cell;
    cell.machines = 2;
    cell.failureRates = {0.02, 0.05};
    auto type = readPartType("10,0,11,1,12,2,99,0\r\n", "state", "10,11,10,11,12,5,12,99,10\r\n",
                             "plan", 2);
    QVERIFY(type.ok());
    cell.partTypes = {type.value()};
    RunSettings settings;
    settings.parts = 20000;
    settings.detailBars = 300;
    settings.overviewStretches = 64;
    const RunResults results = simulate(cell, settings);
    QVERIFY(!results.detail.wholeRun);
    GanttView view;
    view.resize(900, 300);
    view.setRun(results, 1);
    view.show();
    const QImage whole = view.grab().toImage();
    // The summary's grey shows in the right half, well past the bars of the run's beginning.
    const QRgb grey = QColor(96, 110, 130).rgb();
    bool summary = false;
    for (int x = 450; x < 880 && !summary; ++x) {
      for (int y = 20; y < 260 && !summary; ++y) summary = whole.pixel(x, y) == grey;
    }
    QVERIFY(summary);
    view.zoomBy(64);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    QVERIFY(view.visibleStart() > results.detail.end);
    QVERIFY(!view.grab().isNull());
  }

  // Zoomed out, a column of pixels holding many bars shows what its time was spent on: a machine
  // that worked 90 % of the time and was under repair 5 % reads mostly as work (its breakdown
  // ticks aside), not as repair
  // because a repair happened to be drawn last in each column; zoomed in, each bar is drawn.
  void theGanttChartShowsNarrowBarsByTheirShareOfTheColumn() {
    RunResults results;
    results.machines.resize(1);
    for (int i = 0; i < 100000; ++i) {
      const double t = i * 10.0;
      results.detail.bars.push_back({1, 1, t, t + 9});
      results.detail.bars.push_back({1, 0, t + 9, t + 9.5});
    }
    results.makespan = results.detail.end = 1e6;
    GanttView view;
    view.resize(900, 300);
    view.setRun(results, 1);
    view.show();
    const QColor work(QString::fromLatin1(barColour(1)));
    const QColor repair(QString::fromLatin1(barColour(0)));
    auto count = [](const QImage& image, const QColor& colour) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 60; x < image.width() - 20; ++x) n += image.pixel(x, y) == colour.rgb();
      return n;
    };
    const QImage whole = view.grab().toImage();
    const int worked = count(whole, work), repaired = count(whole, repair);
    QVERIFY2(worked > 5 * repaired, qPrintable(QString("%1 %2").arg(worked).arg(repaired)));
    QVERIFY(repaired > 0);
    view.zoomBy(200);  // 1 unit of time is wider than a pixel: each bar on its own
    const QImage near = view.grab().toImage();
    QVERIFY(count(near, work) > 5 * count(near, repair));
    QVERIFY(count(near, repair) > 0);
  }

  void aRunThatCannotBeSimulatedSaysWhereAndWhy() {
    simulator::testing::PlantFolder folder;
    writeTwoTypes(folder);
    WindowWatcher watcher;
    std::ostringstream errors;
    QCOMPARE(runPlant({folder.dir(), "2", "2", "10", "0", "0"}, errors, &watcher), 1);
    PlantWindow window(watcher, false);
    window.refresh();
    QCOMPARE(window.findChild<QLabel*>("heading")->text(), QString("The run cannot be simulated"));
    const QString problem = window.findChild<QLabel*>("problem")->text();
    QVERIFY2(problem.contains(QString::fromStdString(folder.dir()) +
                              "partplantstate1.txt, number 8 (column 19): "
                              "machine mask 4 names machine 3, but the run has machines 1 to 2"),
             qPrintable(problem));
    QVERIFY(problem.contains("plant.log"));
    QVERIFY(!window.findChild<QTabWidget*>("tabs")->isTabEnabled(1));
  }

  void aRunWithoutPartsHasNothingToSimulate() {
    simulator::testing::PlantFolder folder;
    writeTwoTypes(folder);
    WindowWatcher watcher;
    std::ostringstream errors;
    QCOMPARE(runPlant({folder.dir(), "2", "3", "0", "0", "0", "0"}, errors, &watcher), 3);
    PlantWindow window(watcher, false);
    window.refresh();
    QCOMPARE(window.findChild<QLabel*>("heading")->text(), QString("Nothing to simulate"));
    QVERIFY(window.findChild<QLabel*>("problem")->text().startsWith(
        "Nothing to simulate: the number of parts to simulate (argument 4, NPARTS) is 0"));
  }

  // "Stop" ends the run early; its results are written, marked stopped, and shown so.
  void aStoppedRunShowsItsFiguresSoFar() {
    simulator::testing::PlantFolder folder;
    writeTwoTypes(folder);
    WindowWatcher watcher;
    std::ostringstream errors;
    int exitCode = -1;
    std::thread run([&] {
      exitCode = runPlant({folder.dir(), "2", "3", "1000000000", "0", "0", "0"}, errors, &watcher);
    });
    PlantWindow window(watcher, false);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.control().finished.load() > 1000, 20000);
    window.refresh();
    QVERIFY(
        window.findChild<QLabel*>("progressText")->text().contains("of 1000000000 parts finished"));
    QTest::mouseClick(window.findChild<QPushButton*>("stop"), Qt::LeftButton);
    run.join();
    QCOMPARE(exitCode, 0);
    window.refresh();
    const RunState state = watcher.state();
    QVERIFY(state.results->stopped);
    QVERIFY(state.results->parts < 1000000000);
    QVERIFY(window.findChild<QLabel*>("heading")->text().startsWith(
        QString("Stopped after %1 of 1000000000 parts").arg(state.results->parts)));
    QVERIFY(window.findChild<QLabel*>("notes")->text().contains("The run was stopped"));
    QCOMPARE(window.findChild<QPushButton*>("stop")->text(), QString("Stop"));
    const QJsonObject expected = json(folder);
    QCOMPARE(expected["stopped"].toBool(), true);
    QCOMPARE(expected["partsFinished"].toDouble(), static_cast<double>(state.results->parts));
    QVERIFY(folder.read("plantresults.txt").find("Stopped: the run was stopped after") !=
            std::string::npos);
  }
};

QTEST_MAIN(PlantWindowTest)
#include "plant_window_qtest.moc"
