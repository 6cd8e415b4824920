/*
 * Follows one simulation run in a main window with three tabs: the run and its files, the results,
 * and the Gantt chart. Data comes in through the watcher: a timer and queued change notices both
 * call refresh, which fetches the state when its version has moved, and showState turns the phase
 * into headings, tables and charts. While parts are being simulated, the progress line is read
 * from the control's atomic counters instead. The first ending phase stops the timer and emits
 * runEnded. In the other direction the window sends a request to stop, from the button or from
 * closing early.
 */
#include "simulator/window/plant_window.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "simulator/chart_style.h"
#include "simulator/number_text.h"
#include "simulator/result_files.h"
#include "simulator/window/gantt_view.h"
#include "simulator/window/results_view.h"

namespace simulator {

namespace {

constexpr int kRefreshMilliseconds = 50;  // 20 looks a second
constexpr int kProgressSteps = 1000;      // the bar counts thousandths, so any number of parts fits

QString text(const std::string& value) { return QString::fromStdString(value); }

QLabel* wrappedLabel(QWidget* parent = nullptr) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// For display: the paths handed on to the desktop keep their original form.
QString nativePath(const std::string& path) { return QDir::toNativeSeparators(text(path)); }

// The run's folder may be given relative to where plant was started; the desktop is asked
// for a file by its full path, as it knows nothing of that folder.
QString absolutePath(const QString& path) {
  // A path that is already absolute passes through unchanged; cleanPath then folds "." and ".."
  // and doubled slashes. The current folder is looked up at each call, so a relative path depends
  // on the process not changing it after the run began.
  return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// One opener for the whole process, made at first use and handed out by reference so that
// setDesktopOpener can replace it. openOnDesktop takes its true or false as the answer to whether
// the file was opened.
PlantWindow::DesktopOpener& desktopOpener() {
  static PlantWindow::DesktopOpener opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
  return opener;
}

}  // namespace

// Applies to every PlantWindow, not to one. An empty opener puts QDesktopServices back, so
// openOnDesktop can call the stored one without testing it.
void PlantWindow::setDesktopOpener(DesktopOpener opener) {
  desktopOpener() = opener ? std::move(opener) : [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
}

void PlantWindow::openOnDesktop(const QString& path) {
  const QString full = absolutePath(path);
  if (desktopOpener()(QUrl::fromLocalFile(full))) {
    // A success also clears the message left by an earlier failure.
    openProblem_->setVisible(false);
    return;
  }
  openProblem_->setText(
      tr("The desktop could not open %1; the files are there all the same.")
          .arg(QDir::toNativeSeparators(full)));
  openProblem_->setVisible(true);
}

QString durationText(double seconds) {
  if (!(seconds >= 1)) return PlantWindow::tr("less than a second");
  const qint64 whole = static_cast<qint64>(std::llround(seconds));
  const qint64 hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
  if (hours > 0)
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QChar('0'))
        .arg(rest, 2, 10, QChar('0'));
  return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QChar('0'));
}

// All widgets are made before the timer starts and the watcher's callback is set, because refresh
// writes to them without checking. The callback may come from another thread, so it only queues
// refresh, which then runs in the window's own thread.
PlantWindow::PlantWindow(WindowWatcher& watcher, bool closeWhenDone, QWidget* parent)
    : QMainWindow(parent), watcher_(watcher), closeWhenDone_(closeWhenDone) {
  setWindowTitle(QStringLiteral("Plant simulation"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  heading_ = new QLabel(tr("Starting the run..."), central);
  QFont big = heading_->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  heading_->setFont(big);
  heading_->setWordWrap(true);
  heading_->setObjectName(QStringLiteral("heading"));
  layout->addWidget(heading_);

  auto* progressRow = new QHBoxLayout;
  progress_ = new QProgressBar(central);
  progress_->setRange(0, kProgressSteps);
  progress_->setValue(0);
  progress_->setTextVisible(true);
  progress_->setFormat(QStringLiteral("%p %"));
  stop_ = new QPushButton(tr("Stop"), central);
  stop_->setObjectName(QStringLiteral("stop"));
  stop_->setToolTip(
      tr("Ends the run now; the results of the parts finished so far are written and shown."));
  connect(stop_, &QPushButton::clicked, this, &PlantWindow::stop);
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(stop_);
  layout->addLayout(progressRow);
  progressText_ = new QLabel(central);
  progressText_->setObjectName(QStringLiteral("progressText"));
  // Its text changes 20 times a second: a size of its own keeps that from laying out the window.
  progressText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  progressText_->setFixedHeight(progressText_->fontMetrics().height() + 4);
  layout->addWidget(progressText_);

  tabs_ = new QTabWidget(central);
  tabs_->setObjectName(QStringLiteral("tabs"));
  results_ = resultsPage();
  gantt_ = ganttPage();
  // The order matters: setTabEnabled and setCurrentIndex address the tabs by number, 0 for the
  // run, 1 for the results and 2 for the Gantt chart.
  tabs_->addTab(runPage(), tr("Run"));
  tabs_->addTab(results_, tr("Results"));
  tabs_->addTab(gantt_, tr("Gantt chart"));
  // Both tabs stay closed until showResults has filled them, so after a run that failed they
  // cannot be opened.
  tabs_->setTabEnabled(1, false);
  tabs_->setTabEnabled(2, false);
  layout->addWidget(tabs_, 1);
  setCentralWidget(central);
  resize(1180, 800);

  timer_ = new QTimer(this);
  timer_->setInterval(kRefreshMilliseconds);
  connect(timer_, &QTimer::timeout, this, &PlantWindow::refresh);
  timer_->start();
  // A change of phase (above all the run's end) is shown at once, not at the next look.
  watcher_.setOnChange(
      [this] { QMetaObject::invokeMethod(this, &PlantWindow::refresh, Qt::QueuedConnection); });
  // Looks once right away, so a state reached before the callback was set need not wait for the
  // first tick.
  refresh();
}

// The callback holds this window's pointer while the watcher is only borrowed and may live on, so
// it must be taken out before the window is gone.
PlantWindow::~PlantWindow() { watcher_.setOnChange(nullptr); }

// Builds the page empty; showState fills in the command line and input files, showWritten the
// files written, and showProblem the red box, which stays hidden in a run without problems.
QWidget* PlantWindow::runPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  problem_ = wrappedLabel(page);
  problem_->setVisible(false);
  problem_->setObjectName(QStringLiteral("problem"));
  problem_->setStyleSheet(
      QStringLiteral("QLabel { background: #fdecea; border: 1px solid #d62728; padding: 8px; }"));
  layout->addWidget(problem_);
  layout->addWidget(new QLabel(tr("Command line:"), page));
  commandLine_ = wrappedLabel(page);
  commandLine_->setStyleSheet(QStringLiteral("QLabel { font-family: monospace; }"));
  layout->addWidget(commandLine_);
  layout->addWidget(new QLabel(tr("Input files read:"), page));
  inputFiles_ = new QListWidget(page);
  layout->addWidget(inputFiles_, 1);
  layout->addWidget(new QLabel(tr("Files written:"), page));
  written_ = new QListWidget(page);
  written_->setObjectName(QStringLiteral("written"));
  layout->addWidget(written_, 1);
  written_->setToolTip(tr("Double-click a file to open it."));
  // The path is taken from the item's user data, where showWritten puts it, because the visible
  // text is in native form and may end in a remark.
  connect(written_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    openOnDesktop(item->data(Qt::UserRole).toString());
  });
  openFolder_ = new QPushButton(tr("Open folder"), page);
  openFolder_->setObjectName(QStringLiteral("openFolder"));
  openFolder_->setEnabled(false);
  // The folder is read from state_ at the click, not when the button is made, as it may not be
  // known yet. Until showWritten finds a folder the button is disabled.
  connect(openFolder_, &QPushButton::clicked, this, [this] { openOnDesktop(text(state_.folder)); });
  openProblem_ = wrappedLabel(page);
  openProblem_->setObjectName(QStringLiteral("openProblem"));
  openProblem_->setVisible(false);
  openFolder_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout;
  row->addWidget(openFolder_, 0, Qt::AlignLeft);
  row->addWidget(openProblem_, 1);
  layout->addLayout(row);
  return page;
}

QWidget* PlantWindow::resultsPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  auto* figuresBox = new QGroupBox(tr("The run"), page);
  auto* figuresLayout = new QVBoxLayout(figuresBox);
  figures_ = wrappedLabel(figuresBox);
  notes_ = wrappedLabel(figuresBox);
  figures_->setObjectName(QStringLiteral("figures"));
  notes_->setObjectName(QStringLiteral("notes"));
  figuresLayout->addWidget(figures_);
  figuresLayout->addWidget(notes_);
  figuresLayout->addWidget(new QLabel(tr("Part types:"), figuresBox));
  partTypes_ = new QTableWidget(figuresBox);
  partTypes_->setObjectName(QStringLiteral("partTypes"));
  figuresLayout->addWidget(partTypes_);
  figuresLayout->addStretch(1);
  grid->addWidget(figuresBox, 0, 0);

  chart_ = new QChartView(page);
  chart_->setObjectName(QStringLiteral("utilisationChart"));
  chart_->setRenderHint(QPainter::Antialiasing);
  chart_->setMinimumSize(420, 300);
  grid->addWidget(chart_, 0, 1);

  auto* machinesBox = new QGroupBox(tr("Machines"), page);
  auto* machinesLayout = new QVBoxLayout(machinesBox);
  machines_ = new QTableWidget(machinesBox);
  machines_->setObjectName(QStringLiteral("machines"));
  machinesLayout->addWidget(machines_);
  grid->addWidget(machinesBox, 1, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // Spare height goes to the upper row: fillTable gives the machines' table a fixed height, so the
  // lower row has no use for more.
  grid->setRowStretch(0, 1);
  return page;
}

QWidget* PlantWindow::ganttPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  auto* zoomIn = new QPushButton(tr("Zoom in"), page);
  auto* zoomOut = new QPushButton(tr("Zoom out"), page);
  auto* whole = new QPushButton(tr("Whole run"), page);
  row->addWidget(zoomIn);
  row->addWidget(zoomOut);
  row->addWidget(whole);
  row->addWidget(
      new QLabel(tr("Ctrl + mouse wheel zooms where the mouse is; the wheel scrolls."), page));
  row->addStretch(1);
  layout->addLayout(row);
  ganttView_ = new GanttView(page);
  ganttView_->setObjectName(QStringLiteral("gantt"));
  layout->addWidget(ganttView_, 1);
  // The two factors are inverses, so one step in and one step out give the same scale again,
  // except where zoomAt has clamped it at the fitted or the largest scale.
  connect(zoomIn, &QPushButton::clicked, this, [this] { ganttView_->zoomBy(2); });
  connect(zoomOut, &QPushButton::clicked, this, [this] { ganttView_->zoomBy(0.5); });
  connect(whole, &QPushButton::clicked, ganttView_, &GanttView::showWholeRun);
  return page;
}

// Runs in the window's thread, from the timer or from a queued notice; a call with nothing new
// costs little.
void PlantWindow::refresh() {
  // The version is read before the state. If a change falls between the two calls, the newer state
  // is shown under the older number and the next look shows it again; in the opposite order that
  // change could be missed.
  const std::uint64_t version = watcher_.version();
  if (version != seenVersion_) {
    seenVersion_ = version;
    showState(watcher_.state());
  }
  // The counters are looked at on every call while simulating, whether or not the version has
  // moved.
  if (state_.phase == RunPhase::Simulating) showProgress();
}

// Keeps a copy of the state for showProgress and the folder button, then updates the widgets for
// its phase. It may be called again for the same phase, so what must happen once at the end is
// guarded by ended_.
void PlantWindow::showState(const RunState& state) {
  state_ = state;
  commandLine_->setText(text(state.commandLine));
  // Refilled only when the number of files differs, which spares the user's selection and scroll
  // position at other changes of state.
  if (inputFiles_->count() != static_cast<int>(state.inputFiles.size())) {
    inputFiles_->clear();
    for (const std::string& file : state.inputFiles) inputFiles_->addItem(nativePath(file));
  }
  switch (state.phase) {
    case RunPhase::Starting:
      heading_->setText(tr("Starting the run..."));
      break;
    case RunPhase::Waiting:
      heading_->setText(
          tr("Waiting for an earlier run in %1 to finish...").arg(nativePath(state.folder)));
      break;
    case RunPhase::Simulating:
      heading_->setText(tr("Simulating %1 parts...").arg(state.description.parts));
      showProgress();
      break;
    case RunPhase::Finished:
      if (!closeWhenDone_) showResults(state);  // nobody would see them
      break;
    case RunPhase::Failed:
      showProblem(tr("The run cannot be simulated"), text(state.message), state);
      break;
    case RunPhase::NothingToSimulate:
      showProblem(tr("Nothing to simulate"),
                  tr("Nothing to simulate: %1.").arg(text(state.message)), state);
      break;
  }
  const bool ended = state.phase == RunPhase::Finished || state.phase == RunPhase::Failed ||
                     state.phase == RunPhase::NothingToSimulate;
  if (ended && !ended_) {
    // Set before runEnded is emitted, so a slot that closes the window does not make closeEvent
    // ask an ended run to stop.
    ended_ = true;
    timer_->stop();
    stop_->setEnabled(false);
    stop_->setText(tr("Stop"));  // "Stopping..." is over: the heading says the run was stopped
    QApplication::alert(this);  // a window in the background or minimised asks to be looked at
    emit runEnded();
    // Closing waits for the next turn of the event loop, after this call and the slots run
    // directly by runEnded have returned. It applies to failed runs too.
    if (closeWhenDone_) QTimer::singleShot(0, this, &QWidget::close);
  }
}

void PlantWindow::showProgress() {
  const std::int64_t parts = state_.description.parts;
  // The counters are read one by one without ordering, so the number of parts and the simulated
  // time may belong to slightly different moments; that is good enough for display.
  const std::int64_t finished = watcher_.control().finished.load(std::memory_order_relaxed);
  const double elapsed = state_.simulationStart
                             ? std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                             *state_.simulationStart)
                                   .count()
                             : 0;
  // With 1000 of 4000 parts finished the share is 0.25 and the bar stands at 250 of 1000. After 30
  // seconds the estimate is 30 * 0.75 / 0.25 = 90 seconds, shown as 1:30; it assumes the remaining
  // parts take as long on average as those done. Without any parts the share stays 0 instead of
  // dividing by zero.
  const double share = parts > 0 ? static_cast<double>(finished) / static_cast<double>(parts) : 0;
  progress_->setValue(static_cast<int>(share * kProgressSteps));
  QString line = tr("%1 of %2 parts finished, simulated time %3; %4 taken")
                     .arg(finished)
                     .arg(parts)
                     .arg(text(readableText(watcher_.control().time.load(std::memory_order_relaxed))))
                     .arg(durationText(elapsed));
  // The estimate needs a little of the run behind it to mean anything.
  if (finished > 0 && elapsed > 0.5)
    line += tr(", about %1 left").arg(durationText(elapsed * (1 - share) / share));
  progressText_->setText(line);
}

// The header decides the number of columns: extra cells in a row are dropped, and a short row
// leaves its last cells empty. Earlier contents are cleared first, so a table can be filled again.
void PlantWindow::fillTable(QTableWidget* table, const ShownTable& shown) {
  table->clear();
  table->setColumnCount(static_cast<int>(shown.header.size()));
  table->setRowCount(static_cast<int>(shown.rows.size()));
  QStringList header;
  for (const std::string& name : shown.header) header << text(name);
  table->setHorizontalHeaderLabels(header);
  for (int r = 0; r < table->rowCount(); ++r) {
    const auto& row = shown.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < table->columnCount() && c < static_cast<int>(row.size()); ++c) {
      auto* item = new QTableWidgetItem(text(row[static_cast<std::size_t>(c)].text));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // A cell whose value is NaN holds words rather than a number and is aligned left; numbers
      // are aligned right so their digits line up.
      const bool remark = std::isnan(row[static_cast<std::size_t>(c)].value);
      item->setTextAlignment((remark ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      table->setItem(r, c, item);
    }
  }
  table->verticalHeader()->setVisible(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->horizontalHeader()->setMinimumSectionSize(60);
  // Rows as tall as the text needs, and the table as tall as its rows (up to a dozen; more scroll).
  const int rowHeight = table->fontMetrics().height() + 8;
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
  // With 20 rows of 25 pixels the rows get 12 * 25 = 300 pixels and the other 8 are reached by
  // scrolling.
  const int rows = std::min(table->rowCount(), 12);
  table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows * rowHeight +
                        2 * table->frameWidth() + 2);
}

// Needs state.results to be set, as it is dereferenced unchecked; showState calls this for the
// Finished phase only. The tabs are opened last, once their pages are filled.
void PlantWindow::showResults(const RunState& state) {
  const ResultsView view = resultsView(state.description, *state.results, state.seconds);
  heading_->setText(text(view.heading));
  // A stopped run leaves the bar where it was. Otherwise it is filled up, since the last look may
  // have come before the last parts were finished.
  progress_->setValue(state.results->stopped ? progress_->value() : kProgressSteps);
  QStringList names;
  for (const std::string& file : state.written) names << QFileInfo(text(file)).fileName();
  progressText_->setText(tr("The results are in %1: %2, and the log %3.")
                             .arg(nativePath(state.folder), names.join(QStringLiteral(", ")),
                                  QString::fromLatin1(kLogName)));
  // The label reads this as rich text, so names and values are escaped; a "<" in one would
  // otherwise be taken for markup.
  QString figures = QStringLiteral("<table cellspacing=\"4\">");
  for (const auto& [name, value] : view.figures) {
    figures += QStringLiteral("<tr><td>%1</td><td align=\"right\"><b>%2</b></td></tr>")
                   .arg(text(name).toHtmlEscaped(), text(value.text).toHtmlEscaped());
  }
  figures_->setText(figures + QStringLiteral("</table>"));
  QStringList notes;
  for (const std::string& note : view.notes) notes << text(note);
  notes_->setText(notes.join(QLatin1Char('\n')));
  notes_->setVisible(!notes.isEmpty());
  fillTable(partTypes_, view.partTypes);
  fillTable(machines_, view.machines);

  auto* working = new QBarSet(tr("Working"));
  auto* repair = new QBarSet(tr("Under repair"));
  working->setColor(QColor(QString::fromLatin1(kPartTypeColours[0])));
  repair->setColor(QColor(QString::fromLatin1(kRepairColour)));
  QStringList machines;
  // Shares from 0 to 1 become percentages, and index 0 is machine 1. A machine with 0.62 working
  // and 0.05 under repair gets a bar of 62 with 5 stacked on it, ending at 67. repairShare must be
  // at least as long as utilisation.
  for (std::size_t i = 0; i < view.utilisation.size(); ++i) {
    *working << view.utilisation[i] * 100;
    *repair << view.repairShare[i] * 100;
    machines << QString::number(i + 1);
  }
  auto* series = new QStackedBarSeries;
  series->append(working);
  series->append(repair);
  auto* chart = new QChart;
  chart->addSeries(series);
  chart->setTitle(tr("Utilisation per machine (share of the makespan)"));
  auto* x = new QBarCategoryAxis;
  x->append(machines);
  x->setTitleText(tr("Machine"));
  auto* y = new QValueAxis;
  y->setRange(0, 100);
  y->setLabelFormat(QStringLiteral("%d %"));
  // The count includes both ends, so six ticks fall at 0, 20, 40, 60, 80 and 100.
  y->setTickCount(6);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // A series can be attached only to axes of the chart it belongs to, so this comes after
  // addSeries and addAxis.
  series->attachAxis(x);
  series->attachAxis(y);
  chart->legend()->setAlignment(Qt::AlignBottom);
  // setChart takes ownership of the new chart and releases the previous one to the caller, so the
  // old one is deleted here, after it has been replaced.
  QChart* old = chart_->chart();
  chart_->setChart(chart);
  delete old;

  // The Gantt tab has not been opened yet and its width may still change; setRun leaves the view
  // fitted, so its resizeEvent works out the scale again.
  ganttView_->setRun(*state.results, state.description.partTypes);
  showWritten(state);
  tabs_->setTabEnabled(1, true);
  tabs_->setTabEnabled(2, true);
  tabs_->setCurrentIndex(1);
}

// Used for both endings without results. Progress and the stop button are hidden, and the Run tab
// is brought to the front because the message is there.
void PlantWindow::showProblem(const QString& heading, const QString& message,
                              const RunState& state) {
  if (inputFiles_->count() == 0)
    inputFiles_->addItem(tr("(the run ended before its input files were all read)"));
  heading_->setText(heading);
  progress_->setVisible(false);
  progressText_->setVisible(false);
  stop_->setVisible(false);
  // The log's name is appended directly, so the folder must end in a separator; an empty folder
  // means there is no log to point to.
  problem_->setText(message +
                    (state.folder.empty()
                         ? QString()
                         : tr("\n\nThe log is %1.").arg(nativePath(state.folder + kLogName))));
  problem_->setVisible(true);
  showWritten(state);
  tabs_->setCurrentIndex(0);
}

// Starts from an empty list, so a repeated call does not double the entries. Without a folder the
// list stays empty and the folder button is left as it was.
void PlantWindow::showWritten(const RunState& state) {
  written_->clear();
  if (state.folder.empty()) return;
  auto add = [this](const std::string& path, const QString& remark) {
    // Passing written_ as the parent already adds the item to the list.
    auto* item = new QListWidgetItem(nativePath(path) + remark, written_);
    item->setData(Qt::UserRole, text(path));
  };
  for (const std::string& file : state.written) add(file, QString());
  add(state.folder + kLogName, tr("  (the log)"));
  openFolder_->setEnabled(true);
}

// Asks and returns at once. The window keeps refreshing until the watcher reports an ending phase,
// when showState puts the button's text back; disabling it shows that the request was taken.
void PlantWindow::stop() {
  watcher_.control().requestStop();
  stop_->setEnabled(false);
  stop_->setText(tr("Stopping..."));
}

void PlantWindow::closeEvent(QCloseEvent* event) {
  // Closing early asks the run to stop but does not wait for it here; once the run has ended there
  // is nothing left to ask.
  if (!ended_) watcher_.control().requestStop();
  event->accept();
}

}  // namespace simulator
